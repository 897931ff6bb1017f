-- A mix of what the client asks: English hits, misses that need suggestions, Pashto queries in
-- both spellings, other languages. Each connection walks the list from its own starting point.
local paths = {
  "/dorvanik/searchDesktop.php?word=house&lang=EnglishToPashto&code=2016",
  "/dorvanik/searchDesktop.php?word=day&lang=EnglishToPashto&code=2016",
  "/dorvanik/searchDesktop.php?word=Friday&lang=EnglishToPashto&code=2016",
  "/dorvanik/searchDesktop.php?word=Afghanistan&lang=EnglishToPashto&code=2016",
  "/dorvanik/searchDesktop.php?word=hous&lang=EnglishToPashto&code=2016",
  "/dorvanik/searchDesktop.php?word=wednesdy&lang=EnglishToPashto&code=2016",
  "/dorvanik/searchDesktop.php?word=%DA%A9%D9%88%D8%B1&lang=PashtoToEnglish&code=2016",
  "/dorvanik/searchDesktop.php?word=%D9%83%D9%88%D8%B1&lang=PashtoToEnglish&code=2016",
  "/dorvanik/searchDesktop.php?word=%D8%AC%D9%85%D8%B9%D8%A9&lang=PashtoToEnglish&code=2016",
  "/dorvanik/searchDesktop.php?word=%D8%A7%D9%81%D8%BA%D8%A7%D9%86%D8%B3%D8%AA%D8%A7%D9%86&lang=PashtoToGerman&code=2016",
  "/dorvanik/searchDesktop.php?word=%D9%BE%D8%B4%D8%AA%D9%88%D9%86%D8%AE%D9%88%D8%A7&lang=PashtoToEnglish&code=2016",
  "/dorvanik/searchDesktop.php?word=Freitag&lang=GermanToPashto&code=2016",
  "/dorvanik/searchDesktop.php?word=xylophonx&lang=EnglishToPashto&code=2016",
}
local counter = 0

function setup(thread)
  thread:set("offset", counter * 5)
  counter = counter + 1
end

-- With the argument "static" every request asks for the URL given to wrk: the same measurement
-- for a static file. With "fresh FILE" the addresses are the lines of FILE (fresh-mix.txt: each
-- word once, so never the same word twice in a row), for the instance without a page cache.
local static = false
function init(args)
  static = args[1] == "static"
  if args[1] == "fresh" then
    local list = {}
    for line in io.lines(args[2]) do
      if line:sub(1, 1) == "/" then
        list[#list + 1] = line
      end
    end
    paths = list
  end
end

local i = 0
function request()
  if static then
    return wrk.format("GET")
  end
  i = i + 1
  return wrk.format("GET", paths[((i + offset) % #paths) + 1])
end

function done(summary, latency, requests)
  io.write(string.format("RESULT rps=%.1f p50_us=%d p99_us=%d errors=%d non2xx=%d\n",
    summary.requests / (summary.duration / 1e6), latency:percentile(50), latency:percentile(99),
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout,
    summary.errors.status))
end
