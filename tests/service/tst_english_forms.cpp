// English forms against WordNet's real exception lists (/usr/share/wordnet, Debian's wordnet-base):
// the forms a learner meets in a text and what each is, the forms English never makes, and the
// whole shipped vocabulary run through the generator.
#include "import/english_forms.h"
#include "import/files.h"
#include "import/vocabulary.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using dorvanik::english_forms::Exceptions;

// Qt Test calls initTestCase first and runs none of the tests if it fails, so the others can count
// on loaded exception lists. A slot whose name ends in _data fills a table for the slot of the
// same name without that ending, which then runs once for each row. Renaming one of such a pair
// means renaming the other. The tests from exceptionListLines on make their own input and do not
// read m_exceptions.
class EnglishFormsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void formOfHeadword_data();
    void formOfHeadword();
    void formNeverMade_data();
    void formNeverMade();
    void noFormsWithoutAPartOfSpeechThatHasThem_data();
    void noFormsWithoutAPartOfSpeechThatHasThem();
    void shippedVocabularyFormsAreSound();
    void exceptionListLines();
    void missingListIsNamed();
    void buildAddsFormsAndRefusesAMissingList();

private:
    // WordNet's irregular forms, filled once by initTestCase and only read afterwards. The table
    // tests and the vocabulary test all hand it to generate, so a change made by one test would
    // leak into the later ones.
    Exceptions m_exceptions;
};

namespace {

// headword <TAB> part of speech <TAB> form = what it is[; detail] <TAB> ...
constexpr std::string_view forms_table = R"(
child	n	children = plural
woman	n	women = plural
man	n	men = plural
policeman	n	policemen = plural
human	n	humans = plural
mouse	n	mice = plural
foot	n	feet = plural
tooth	n	teeth = plural
goose	n	geese = plural
person	n	persons = plural	people = plural
ox	n	oxen = plural
louse	n	lice = plural
penny	n	pennies = plural	pence = plural
brother	n	brothers = plural	brethren = plural
city	n	cities = plural
baby	n	babies = plural
day	n	days = plural
box	n	boxes = plural
church	n	churches = plural
bus	n	buses = plural
dish	n	dishes = plural
quiz	n	quizzes = plural
kiss	n	kisses = plural
knife	n	knives = plural
wife	n	wives = plural
life	n	lives = plural
leaf	n	leaves = plural
wolf	n	wolves = plural
half	n	halves = plural
shelf	n	shelves = plural
thief	n	thieves = plural
loaf	n	loaves = plural
chief	n	chiefs = plural
roof	n	roofs = plural
belief	n	beliefs = plural
proof	n	proofs = plural
cliff	n	cliffs = plural
potato	n	potatoes = plural
tomato	n	tomatoes = plural
hero	n	heroes = plural
echo	n	echoes = plural
photo	n	photos = plural
piano	n	pianos = plural
radio	n	radios = plural
video	n	videos = plural
zoo	n	zoos = plural
cactus	n	cactuses = plural	cacti = plural
fungus	n	funguses = plural	fungi = plural
criterion	n	criteria = plural
phenomenon	n	phenomena = plural
analysis	n	analyses = plural
crisis	n	crises = plural
thesis	n	theses = plural
datum	n	data = plural
bacterium	n	bacteria = plural
alumnus	n	alumni = plural
stimulus	n	stimuli = plural
formula	n	formulas = plural	formulae = plural
index	n	indexes = plural	indices = plural
appendix	n	appendixes = plural	appendices = plural
stomach	n	stomachs = plural
monarch	n	monarchs = plural
July	n	Julys = plural
Friday	n	Fridays = plural
TV	n	TVs = plural
ice cream	n	ice creams = plural
family	n	families = plural
neighbor	n	neighbors = plural	neighbour = British spelling	neighbours = plural (British spelling)
neighbour	n	neighbours = plural	neighbor = American spelling	neighbors = plural (American spelling)
colour	n	colours = plural	color = American spelling	colors = plural (American spelling)
color	n	colors = plural	colour = British spelling	colours = plural (British spelling)
honour	n	honours = plural	honor = American spelling
favour	n	favours = plural	favor = American spelling
behaviour	n	behaviours = plural	behavior = American spelling
centre	n	centres = plural	center = American spelling
center	n	centers = plural	centre = British spelling	centres = plural (British spelling)
theatre	n	theatres = plural	theater = American spelling
theater	n	theaters = plural	theatre = British spelling
metre	n	metres = plural	meter = American spelling
kilometre	n	kilometres = plural	kilometer = American spelling
litre	n	litres = plural	liter = American spelling
fibre	n	fibres = plural	fiber = American spelling
organization	n	organizations = plural	organisation = British spelling
organisation	n	organisations = plural	organization = American spelling
programme	n	programmes = plural	program = American spelling
licence	n	licences = plural	license = American spelling	licenses = plural (American spelling)
license	n	licenses = plural	licence = British spelling
defence	n	defences = plural	defense = American spelling
defense	n	defenses = plural	defence = British spelling
traveller	n	travellers = plural	traveler = American spelling
traveler	n	travelers = plural	traveller = British spelling	travellers = plural (British spelling)
jewellery	n	jewelry = American spelling
catalogue	n	catalogues = plural	catalog = American spelling	catalogs = plural (American spelling)
dialogue	n	dialogues = plural	dialog = American spelling
tyre	n	tyres = plural	tire = American spelling
storey	n	storeys = plural	story = American spelling	stories = plural (American spelling)
judgement	n	judgements = plural	judgment = American spelling	judgments = plural (American spelling)
pyjamas	n	pajamas = American spelling
be	v	is = third person singular	am = present tense; 1st person singular	are = present tense; 2nd person and plural	was = past tense; 1st and 3rd person singular	were = past tense; 2nd person and plural	been = past participle	being = present participle
have	v	has = third person singular	had = past tense and past participle	having = present participle
do	v	does = third person singular	did = past tense	done = past participle	doing = present participle
go	v	goes = third person singular	went = past tense	gone = past participle	going = present participle
say	v	said = past tense and past participle
make	v	makes = third person singular	made = past tense and past participle	making = present participle
get	v	gets = third person singular	got = past tense and past participle	gotten = past participle	getting = present participle
see	v	saw = past tense	seen = past participle
know	v	knew = past tense	known = past participle
take	v	took = past tense	taken = past participle
come	v	came = past tense
think	v	thought = past tense and past participle
give	v	gave = past tense	given = past participle
find	v	found = past tense and past participle
tell	v	told = past tense and past participle
become	v	became = past tense
leave	v	left = past tense and past participle
feel	v	felt = past tense and past participle
bring	v	brought = past tense and past participle
begin	v	begins = third person singular	began = past tense	begun = past participle	beginning = present participle
keep	v	kept = past tense and past participle
hold	v	held = past tense and past participle
write	v	wrote = past tense	written = past participle
stand	v	stood = past tense and past participle
hear	v	heard = past tense and past participle
mean	v	meant = past tense and past participle
set	v	sets = third person singular	setting = present participle
meet	v	met = past tense and past participle
run	v	runs = third person singular	ran = past tense	running = present participle
pay	v	paid = past tense and past participle
sit	v	sits = third person singular	sat = past tense and past participle	sitting = present participle
speak	v	spoke = past tense	spoken = past participle
lie	v	lies = third person singular	lied = past tense and past participle	lay = past tense	lain = past participle	lying = present participle
lay	v	laid = past tense and past participle
lead	v	led = past tense and past participle
grow	v	grew = past tense	grown = past participle
lose	v	lost = past tense and past participle
fall	v	fell = past tense	fallen = past participle
send	v	sent = past tense and past participle
build	v	built = past tense and past participle
understand	v	understood = past tense and past participle
draw	v	drew = past tense	drawn = past participle
break	v	broke = past tense	broken = past participle
spend	v	spent = past tense and past participle
cut	v	cuts = third person singular	cutting = present participle
rise	v	rose = past tense	risen = past participle	rose = past tense	risen = past participle
drive	v	drove = past tense	driven = past participle
buy	v	bought = past tense and past participle
wear	v	wore = past tense	worn = past participle
choose	v	chose = past tense	chosen = past participle
eat	v	ate = past tense	eaten = past participle
drink	v	drank = past tense	drunk = past participle
swim	v	swims = third person singular	swam = past tense	swum = past participle	swimming = present participle
sing	v	sang = past tense	sung = past participle
fly	v	flew = past tense	flown = past participle
throw	v	threw = past tense	thrown = past participle
hide	v	hid = past tense	hidden = past participle
bite	v	bit = past tense	bitten = past participle
forget	v	forgets = third person singular	forgot = past tense	forgotten = past participle	forgetting = present participle
forgive	v	forgave = past tense	forgiven = past participle
steal	v	stole = past tense	stolen = past participle
freeze	v	froze = past tense	frozen = past participle
shake	v	shook = past tense	shaken = past participle
teach	v	taught = past tense and past participle
catch	v	caught = past tense and past participle
fight	v	fought = past tense and past participle
put	v	puts = third person singular	putting = present participle
hit	v	hits = third person singular	hitting = present participle
dream	v	dreamed = past tense and past participle	dreamt = past tense and past participle
learn	v	learned = past tense and past participle	learnt = past tense and past participle
burn	v	burned = past tense and past participle	burnt = past tense and past participle
spell	v	spelled = past tense and past participle	spelt = past tense and past participle
smell	v	smelled = past tense and past participle	smelt = past tense and past participle
prove	v	proved = past tense and past participle	proven = past participle
show	v	showed = past tense and past participle	shown = past participle
address	v	addressed = past tense and past participle	addrest = past tense and past participle
gnaw	v	gnawed = past tense and past participle	gnawn = past participle
shew	v	shewed = past tense and past participle	shewn = past participle
ski	v	skied = past tense and past participle	skiing = present participle
overflow	v	overflowed = past tense and past participle
hang	v	hanged = past tense and past participle	hung = past tense and past participle
dive	v	dived = past tense and past participle	dove = past tense
stop	v	stops = third person singular	stopped = past tense and past participle	stopping = present participle
plan	v	plans = third person singular	planned = past tense and past participle	planning = present participle
drop	v	dropped = past tense and past participle
admit	v	admits = third person singular	admitted = past tense and past participle	admitting = present participle
commit	v	commits = third person singular	committed = past tense and past participle	committing = present participle
prefer	v	prefers = third person singular	preferred = past tense and past participle	preferring = present participle
occur	v	occurs = third person singular	occurred = past tense and past participle	occurring = present participle
refer	v	refers = third person singular	referred = past tense and past participle	referring = present participle
control	v	controls = third person singular	controlled = past tense and past participle	controlling = present participle
visit	v	visits = third person singular	visited = past tense and past participle	visiting = present participle
open	v	opens = third person singular	opened = past tense and past participle	opening = present participle
happen	v	happens = third person singular	happened = past tense and past participle	happening = present participle
offer	v	offers = third person singular	offered = past tense and past participle	offering = present participle
listen	v	listens = third person singular	listened = past tense and past participle	listening = present participle
travel	v	travels = third person singular	traveled = past tense and past participle (American spelling)	travelled = past tense and past participle (British spelling)	traveling = present participle (American spelling)	travelling = present participle (British spelling)
cancel	v	cancels = third person singular	canceled = past tense and past participle (American spelling)	cancelled = past tense and past participle (British spelling)	canceling = present participle (American spelling)	cancelling = present participle (British spelling)
fuel	v	fuels = third person singular	fueled = past tense and past participle (American spelling)	fuelled = past tense and past participle (British spelling)	fueling = present participle (American spelling)	fuelling = present participle (British spelling)
dial	v	dials = third person singular	dialed = past tense and past participle (American spelling)	dialled = past tense and past participle (British spelling)	dialing = present participle (American spelling)	dialling = present participle (British spelling)
love	v	loves = third person singular	loved = past tense and past participle	loving = present participle
like	v	liked = past tense and past participle
move	v	moves = third person singular	moved = past tense and past participle	moving = present participle
hope	v	hopes = third person singular	hoped = past tense and past participle	hoping = present participle
agree	v	agrees = third person singular	agreed = past tense and past participle	agreeing = present participle
free	v	frees = third person singular	freed = past tense and past participle	freeing = present participle
die	v	dies = third person singular	died = past tense and past participle	dying = present participle
tie	v	ties = third person singular	tied = past tense and past participle	tying = present participle
carry	v	carries = third person singular	carried = past tense and past participle	carrying = present participle
try	v	tries = third person singular	tried = past tense and past participle	trying = present participle
study	v	studies = third person singular	studied = past tense and past participle	studying = present participle
cry	v	cries = third person singular	cried = past tense and past participle	crying = present participle
play	v	plays = third person singular	played = past tense and past participle	playing = present participle
enjoy	v	enjoys = third person singular	enjoyed = past tense and past participle	enjoying = present participle
fix	v	fixes = third person singular	fixed = past tense and past participle	fixing = present participle
wash	v	washes = third person singular	washed = past tense and past participle	washing = present participle
watch	v	watches = third person singular	watched = past tense and past participle	watching = present participle
kiss	v	kisses = third person singular	kissed = past tense and past participle	kissing = present participle
buzz	v	buzzes = third person singular	buzzed = past tense and past participle	buzzing = present participle
echo	v	echoes = third person singular	echoed = past tense and past participle	echoing = present participle
panic	v	panics = third person singular	panicked = past tense and past participle	panicking = present participle
picnic	v	picnics = third person singular	picnicked = past tense and past participle	picnicking = present participle
age	v	ages = third person singular	aged = past tense and past participle	aging = present participle	ageing = present participle (British spelling)
organize	v	organized = past tense and past participle	organise = British spelling	organises = third person singular (British spelling)	organised = past tense and past participle (British spelling)	organising = present participle (British spelling)
realise	v	realised = past tense and past participle	realize = American spelling	realizes = third person singular (American spelling)	realized = past tense and past participle (American spelling)	realizing = present participle (American spelling)
recognize	v	recognized = past tense and past participle	recognise = British spelling
apologize	v	apologized = past tense and past participle	apologise = British spelling
analyze	v	analyzed = past tense and past participle	analyse = British spelling	analyses = third person singular (British spelling)	analysed = past tense and past participle (British spelling)	analysing = present participle (British spelling)
paralyse	v	paralysed = past tense and past participle	paralyze = American spelling
practice	v	practiced = past tense and past participle	practise = British spelling	practises = third person singular (British spelling)	practised = past tense and past participle (British spelling)	practising = present participle (British spelling)
practise	v	practised = past tense and past participle	practice = American spelling	practices = third person singular (American spelling)	practiced = past tense and past participle (American spelling)	practicing = present participle (American spelling)
exercise	v	exercised = past tense and past participle
surprise	v	surprised = past tense and past participle
advertise	v	advertised = past tense and past participle
advise	v	advised = past tense and past participle
supervise	v	supervised = past tense and past participle
raise	v	raised = past tense and past participle
promise	v	promised = past tense and past participle
compromise	v	compromised = past tense and past participle
televise	v	televised = past tense and past participle
devise	v	devised = past tense and past participle
revise	v	revised = past tense and past participle
size	v	sized = past tense and past participle
seize	v	seized = past tense and past participle
prize	v	prized = past tense and past participle
capsize	v	capsized = past tense and past participle
give up	v	gives up = third person singular	gave up = past tense	given up = past participle	giving up = present participle
color	v	colored = past tense and past participle	colour = British spelling	colours = third person singular (British spelling)	coloured = past tense and past participle (British spelling)	colouring = present participle (British spelling)
honour	v	honoured = past tense and past participle	honor = American spelling
center	v	centered = past tense and past participle	centre = British spelling	centres = third person singular (British spelling)	centred = past tense and past participle (British spelling)	centring = present participle (British spelling)
fulfil	v	fulfilled = past tense and past participle	fulfill = American spelling	fulfills = third person singular (American spelling)
enrol	v	enrolled = past tense and past participle	enroll = American spelling
mould	v	moulded = past tense and past participle	mold = American spelling	molds = third person singular (American spelling)	molded = past tense and past participle (American spelling)	molding = present participle (American spelling)
plough	v	ploughed = past tense and past participle	plow = American spelling
catalogue	v	catalogued = past tense and past participle	catalog = American spelling	catalogs = third person singular (American spelling)	cataloged = past tense and past participle (American spelling)	cataloging = present participle (American spelling)
good	adj	better = comparative	best = superlative
bad	adj	worse = comparative	worst = superlative
far	adj	farther = comparative	further = comparative	farthest = superlative	furthest = superlative
happy	adj	happier = comparative	happiest = superlative
easy	adj	easier = comparative	easiest = superlative
busy	adj	busier = comparative	busiest = superlative
narrow	adj	narrower = comparative	narrowest = superlative
shallow	adj	shallower = comparative	shallowest = superlative
simple	adj	simpler = comparative	simplest = superlative
gentle	adj	gentler = comparative	gentlest = superlative
quiet	adj	quieter = comparative	quietest = superlative
handsome	adj	handsomer = comparative	handsomest = superlative
clever	adj	cleverer = comparative	cleverest = superlative
big	adj	bigger = comparative	biggest = superlative
hot	adj	hotter = comparative	hottest = superlative
thin	adj	thinner = comparative	thinnest = superlative
sad	adj	sadder = comparative	saddest = superlative
wet	adj	wetter = comparative	wettest = superlative
fat	adj	fatter = comparative	fattest = superlative
red	adj	redder = comparative	reddest = superlative
large	adj	larger = comparative	largest = superlative
nice	adj	nicer = comparative	nicest = superlative
wide	adj	wider = comparative	widest = superlative
late	adj	later = comparative	latest = superlative
free	adj	freer = comparative	freest = superlative
true	adj	truer = comparative	truest = superlative
small	adj	smaller = comparative	smallest = superlative
tall	adj	taller = comparative	tallest = superlative
long	adj	longer = comparative	longest = superlative
quick	adj	quicker = comparative	quickest = superlative
cold	adj	colder = comparative	coldest = superlative
old	adj	older = comparative	oldest = superlative
young	adj	younger = comparative	youngest = superlative
dry	adj	drier = comparative	dryer = comparative	driest = superlative
shy	adj	shier = comparative	shyer = comparative	shiest = superlative
grey	adj	greyer = comparative	greyest = superlative	gray = American spelling	grayer = comparative (American spelling)	grayest = superlative (American spelling)
gray	adj	grayer = comparative	grayest = superlative	grey = British spelling
many	adj	more = comparative	most = superlative
much	adj	more = comparative	most = superlative
little	adj	less = comparative	least = superlative
new	adj	newer = comparative	newest = superlative
few	adj	fewer = comparative	fewest = superlative
low	adj	lower = comparative	lowest = superlative
slow	adj	slower = comparative	slowest = superlative
well	adv	better = comparative	best = superlative
badly	adv	worse = comparative	worst = superlative
fast	adv	faster = comparative	fastest = superlative
hard	adv	harder = comparative	hardest = superlative
soon	adv	sooner = comparative	soonest = superlative
early	adv	earlier = comparative	earliest = superlative
much	adv	more = comparative	most = superlative
little	adv	less = comparative	least = superlative
hour	n	hours = plural
tour	n	tours = plural
acre	n	acres = plural
massacre	n	massacres = plural
exercise	n	exercises = plural
enterprise	n	enterprises = plural
premise	n	premises = plural
paradise	n	paradises = plural
prize	n	prizes = plural
noise	n	noises = plural
cruise	n	cruises = plural
armour	n	armours = plural	armor = American spelling
odour	n	odours = plural	odor = American spelling
vapour	n	vapours = plural	vapor = American spelling
humour	n	humours = plural	humor = American spelling
labour	n	labours = plural	labor = American spelling
harbour	n	harbours = plural	harbor = American spelling
million	num	millions = plural
hundred	num	hundreds = plural
lens	n	lenses = plural
gas	n	gases = plural
mujahid	n	mujahideen = plural
flee	v	fled = past tense and past participle	flees = third person singular	fleeing = present participle
American	adj	Americans = plural
Pakistani	adj	Pakistanis = plural
can	v	cannot = negative	can't = negative
do	v	don't = negative	didn't = negative; past tense
will	v	won't = negative
ban	n	bans = plural
diva	n	divas = plural
pea	n	peas = plural
coordinate	v	coordinated = past tense and past participle
Democrat	n	Democrats = plural
Christian	n	Christians = plural
Arab	n	Arabs = plural
I	pron	I'm = contraction; I am	I'd = contraction; I would or I had
it	pron	it's = contraction; it is or it has
there	adv	there's = contraction; there is or there has
let	v	let's = contraction; let us	lets = third person singular
do	v	don’t = negative
it	pron	it’s = contraction; it is or it has
who	pron	who's = contraction; who is or who has	who’ve = contraction; who have	who're = contraction; who are
could	v	could've = contraction; could have
cheap	adj	cheaper = comparative	cheapest = superlative
there	adv	there're = contraction; there are	there'd = contraction; there would or there had
few	det	fewer = comparative	fewest = superlative
many	det	more = comparative	most = superlative
diagnosis	n	diagnoses = plural
eyewitness	n	eyewitnesses = plural
business	n	businesses = plural
organism	n	organisms = plural
)";

// headword <TAB> part of speech <TAB> a form it must not have <TAB> ...
constexpr std::string_view never_table = R"(
beautiful	adj	beautifuller	beautifullest	more beautiful
important	adj	importanter
good	adj	gooder	goodest
bad	adj	badder
far	adj	farrer
real	adj	realer
tired	adj	tireder
go	v	goed	wented
make	v	maked
see	v	seed
be	v	bes	bed	bing
have	v	haves	haved
do	v	doed
cut	v	cutted
put	v	putted
run	v	runned	runed
come	v	comed
visit	v	visitted	visitting
open	v	openned	openning
offer	v	offerred
happen	v	happenned
stop	v	stoped	stoping
make	v	makeing
die	v	dieing
carry	v	carryed	carrys
swim	v	swimed
spin	v	spinned
dig	v	digged
can	v	cans	canned
child	n	childs	childes
woman	n	womans
man	n	mans
human	n	humen
mouse	n	mouses
foot	n	foots
tooth	n	tooths
sheep	n	sheeps
criterion	n	criterions
analysis	n	analysises
potato	n	potatos
chief	n	chieves
roof	n	rooves
belief	n	believes
information	n	informations
advice	n	advices
news	n	newses
English	n	Englishes
hour	n	hor	hors
four	n	for
tour	n	tor
flour	n	flor
your	pron	yor
pour	v	por	pored
rise	v	rize	rized
wise	adj	wize
exercise	v	exercize	exercized
exercise	n	exercize
surprise	v	surprize
advertise	v	advertize
advise	v	advize
supervise	v	supervize
compromise	v	compromize
televise	v	televize
promise	v	promize
raise	v	raize
noise	n	noize
cruise	v	cruize
size	v	sise
seize	v	seise
prize	n	prise
capsize	v	capsise
acre	n	acer
massacre	n	massacer
mediocre	adj	mediocer
story	n	storey
program	n	programme
tire	v	tyre
license	v	licence
practice	n	practise
meter	n	metere
thermometer	n	thermometre
humorous	adj	humourous
honorary	adj	honourary
laborious	adj	labourious
seven	num	sevens
stairs	n	stairses
rights	n	rightses
facilities	n	facilitieses
consequences	n	consequenceses
mujahid	n	mujahids
was	v	wases	wassed
is	v	ises
used	v	useded	using
hostile	adj	hostiler
known	adj	knowner
lying	adj	lyinger
violence	n	violences
flee	v	fleed
data	n	datas
north	n	norths
Chinese	adj	Chineses
French	adj	Frenches	Frencher
ban	n	bani
diva	n	dive
pea	n	pease
coordinate	v	co-ordinates
Islam	n	Islams
Congress	n	Congresses
Nowruz	n	Nowruzes
dark	n	darks
midnight	n	midnights
sadness	n	sadnesses
racism	n	racisms
arthritis	n	arthritises
tuberculosis	n	tuberculosises
liable	adj	liabler
pious	adj	piouser
fluent	adj	fluenter
)";

// Cuts s at each occurrence of by and keeps empty pieces, so the position of a cell in a line
// stays meaningful. An empty s gives one empty piece, and "a;" gives "a" and "". The pieces are
// copies and do not depend on s afterwards.
std::vector<std::string> split(std::string_view s, char by)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // The comparison is <= so that a separator at the very end still yields its empty last piece;
    // at start == s.size() substr is valid and returns an empty view.
    while (start <= s.size()) {
        // std::min turns npos into the end of the text, which also keeps end + 1 from wrapping
        // round to 0. For "ab;c" the first end is 2 and gives "ab", then start is 3, the search
        // finds nothing, end becomes 4 and gives "c", and start 5 ends the loop.
        const std::size_t end = std::min(s.find(by, start), s.size());
        out.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Compares whole texts byte by byte, so don't with a straight apostrophe and don’t with a curly
// one are different forms. The pointer leads into the caller's container and is good only while
// that lives unchanged; it is null when no form matches. If a text came twice, the first would be
// returned.
const dorvanik::forms::Form* find_form(const dorvanik::forms::Forms& forms, const std::string& text)
{
    for (const auto& f : forms) {
        if (f.text == text) {
            return &f;
        }
    }
    return nullptr;
}

// Text for failure messages, such as "children (plural), ..." for a whole set. Details are left
// out, and an empty set gives an empty string.
QString listed(const dorvanik::forms::Forms& forms)
{
    QStringList out;
    for (const auto& f : forms) {
        out << QString::fromStdString(f.text + " (" + f.description + ")");
    }
    return out.join(QStringLiteral(", "));
}

} // namespace

// Reads the lists from the directory the build passes in as DORVANIK_WORDNET. QVERIFY2 returns
// from the function on failure, so the result is dereferenced only when it holds a value, and the
// message shows why the lists could not be read.
void EnglishFormsTest::initTestCase()
{
    auto read = dorvanik::english_forms::read_exceptions(DORVANIK_WORDNET);
    QVERIFY2(read, read.error_message().c_str());
    m_exceptions = std::move(*read);
}

// Turns each form cell of forms_table into a test row of its own: the line for penny gives one row
// for pennies and one for pence. A form that goes missing is then reported by itself while the
// rest of its line is still checked.
void EnglishFormsTest::formOfHeadword_data()
{
    // The columns must be declared in the order in which the rows stream their values, and their
    // names and types must match the QFETCH lines of formOfHeadword.
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QString>("pos");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("detail");
    for (const auto& line : split(forms_table, '\n')) {
        const auto cells = split(line, '\t');
        // The first two cells are the headword and its part of speech, so forms start at index 2.
        // The raw string begins and ends with a newline, which yields an empty first and last
        // line; each splits into a single cell, and the loop adds nothing for it.
        for (std::size_t i = 2; i < cells.size(); ++i) {
            // Each form cell has to contain " = ", three characters that the later + 3 steps over.
            // In "children = plural" the separator is found at 8, so the form is the first 8
            // characters and the description starts at 11.
            const auto eq = cells[i].find(" = ");
            const std::string form = cells[i].substr(0, eq);
            const auto what = split(cells[i].substr(eq + 3), ';');
            const std::string detail = what.size() > 1 ? what[1].substr(1) : std::string();
            // The row name holds headword, part of speech and form, as in "child n -> children",
            // which is enough to find the cell in the table after a failure.
            QTest::addRow("%s %s -> %s", cells[0].c_str(), cells[1].c_str(), form.c_str())
                << QString::fromStdString(cells[0]) << QString::fromStdString(cells[1])
                << QString::fromStdString(form) << QString::fromStdString(what[0])
                << QString::fromStdString(detail);
        }
    }
}

// Generates the whole set for the headword and checks one form of it. Further forms in the set do
// not fail this test, so a line of the table need not be complete; unwanted forms are the business
// of formNeverMade.
void EnglishFormsTest::formOfHeadword()
{
    QFETCH(QString, headword);
    QFETCH(QString, pos);
    QFETCH(QString, form);
    QFETCH(QString, description);
    QFETCH(QString, detail);
    const auto forms =
        dorvanik::english_forms::generate(headword.toStdString(), pos.toStdString(), m_exceptions);
    // The pointer leads into forms, so the set has to stay a named local for as long as found is
    // used.
    const auto* found = find_form(forms, form.toStdString());
    // On failure this returns before found is dereferenced below, and the message lists what was
    // made in place of the expected form.
    QVERIFY2(found != nullptr, qPrintable(QStringLiteral("made: ") + listed(forms)));
    // The description has to match in full, with the spelling note where there is one: neighbours
    // under neighbor is "plural (British spelling)", not just "plural".
    QCOMPARE(QString::fromStdString(found->description), description);
    QCOMPARE(QString::fromStdString(found->detail), detail);
    // An English form uses only text, description and detail. The romanization and the table cell,
    // which the Pashto entries of the fixture fill in, must stay empty.
    QVERIFY(found->roman.empty() && found->table.empty() && found->row.empty() && found->column.empty());
}

// Reads never_table, whose cells from the third on are bare forms with no description, so they go
// into the row as they stand. The line for cut gives the single row "cut v -/-> cutted".
void EnglishFormsTest::formNeverMade_data()
{
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QString>("pos");
    QTest::addColumn<QString>("form");
    for (const auto& line : split(never_table, '\n')) {
        const auto cells = split(line, '\t');
        for (std::size_t i = 2; i < cells.size(); ++i) {
            QTest::addRow("%s %s -/-> %s", cells[0].c_str(), cells[1].c_str(), cells[i].c_str())
                << QString::fromStdString(cells[0]) << QString::fromStdString(cells[1])
                << QString::fromStdString(cells[i]);
        }
    }
}

// The counterpart of formOfHeadword: the form must be absent from the generated set. An empty set
// passes as well, so a row here says nothing about whether the right forms are made; that takes a
// line in forms_table too.
void EnglishFormsTest::formNeverMade()
{
    QFETCH(QString, headword);
    QFETCH(QString, pos);
    QFETCH(QString, form);
    const auto forms =
        dorvanik::english_forms::generate(headword.toStdString(), pos.toStdString(), m_exceptions);
    // Null is the wanted result. On failure the whole set is listed, which shows the description
    // under which the wrong form was made.
    QVERIFY2(find_form(forms, form.toStdString()) == nullptr,
             qPrintable(QStringLiteral("made: ") + listed(forms)));
}

// Inputs for which generate must return nothing at all, a stronger demand than that of
// never_table, which rules out single forms. Several rows sit close to an entry of forms_table
// that does have forms, and the pair of them marks where a rule ends.
void EnglishFormsTest::noFormsWithoutAPartOfSpeechThatHasThem_data()
{
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QString>("pos");
    // child as a noun has children, so it is the empty part of speech alone that leaves this row
    // without forms.
    QTest::newRow("unknown part of speech") << "child"
                                            << "";
    QTest::newRow("pronoun") << "them"
                             << "pron";
    QTest::newRow("preposition") << "under"
                                 << "prep";
    // Being a number is not the reason for the empty result: million and hundred, with the same
    // part of speech, must give millions and hundreds.
    QTest::newRow("number") << "seven"
                            << "num";
    QTest::newRow("phrase") << "thank you"
                            << "phrase";
    // Other modal verbs do have entries in forms_table, such as cannot for can and won't for will,
    // so an empty result for may can't come from skipping modals altogether.
    QTest::newRow("modal verb") << "may"
                                << "v";
    QTest::newRow("uncountable noun") << "furniture"
                                      << "n";
    // The plural is spelled like the headword, and a form equal to its headword is not listed;
    // shippedVocabularyFormsAreSound holds the whole vocabulary to the same rule.
    QTest::newRow("same plural") << "sheep"
                                 << "n";
    // A capital letter alone doesn't stop a plural, since Friday and July have theirs in
    // forms_table; names of languages get none.
    QTest::newRow("language") << "Pashto"
                              << "n";
    // Comparison with more and most is not listed as a form either: never_table rules out "more
    // beautiful" next to "beautifuller".
    QTest::newRow("long adjective") << "comfortable"
                                    << "adj";
    // Several words are no bar for other parts of speech: "ice cream" has its plural and "give up"
    // its past tense in forms_table.
    QTest::newRow("adjective of several words") << "well known"
                                                << "adj";
    // The ending alone doesn't settle it, because badly must give worse and worst, and early must
    // give earlier and earliest.
    QTest::newRow("adverb in -ly") << "slowly"
                                   << "adv";
    // With no headword there is nothing to put an ending on, and the result must be empty instead
    // of a lone "s".
    QTest::newRow("empty headword") << ""
                                    << "n";
}

// The set itself must be empty, whatever its forms would be; on failure the message lists each one
// with its description.
void EnglishFormsTest::noFormsWithoutAPartOfSpeechThatHasThem()
{
    QFETCH(QString, headword);
    QFETCH(QString, pos);
    const auto forms =
        dorvanik::english_forms::generate(headword.toStdString(), pos.toStdString(), m_exceptions);
    QVERIFY2(forms.empty(), qPrintable(listed(forms)));
}

// Every English record we ship: no form is its own headword, none comes twice, and each says what
// it is in one of the words the pages use.
void EnglishFormsTest::shippedVocabularyFormsAreSound()
{
    // The closed list of descriptions, compared without a spelling note. A new kind of form in the
    // generator has to be added here or this test fails. "past tense and past participle" is an
    // entry of its own, used when both share one spelling, as with said.
    const std::set<std::string> kinds = {
        "plural",        "past tense",         "past participle",       "past tense and past participle",
        "present tense", "present participle", "third person singular", "comparative",
        "superlative",   "British spelling",   "American spelling",     "negative",
        "contraction",
    };
    // Takes every file in the directory whose name ends in -en-ps.tsv, sorted by name so that the
    // first failure is the same from run to run. The check below for an empty list matters because
    // the loop over no files would pass without having looked at a record.
    const QStringList files = QDir(QStringLiteral(DORVANIK_VOCABULARY_DIR))
                                  .entryList({QStringLiteral("*-en-ps.tsv")}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    long records = 0;
    long made = 0;
    for (const auto& name : files) {
        // The macro is joined to "/%1" by the concatenation of adjacent literals, so it must
        // expand to a string literal and not to a variable.
        const auto text =
            dorvanik::files::read(QStringLiteral(DORVANIK_VOCABULARY_DIR "/%1").arg(name).toStdString());
        // Returns at once if a file can't be read, before the value is dereferenced in the loop
        // header.
        QVERIFY(text.has_value());
        // The loop binds to records, a data member of the temporary that parse returns, and that
        // keeps the whole temporary alive until the loop ends. A function returning a reference to
        // its records would not extend it in the same way before C++23.
        for (const auto& r : dorvanik::vocabulary::parse(*text).records) {
            ++records;
            const auto forms = dorvanik::english_forms::generate(r.english, r.pos, m_exceptions);
            // Starts empty for each record, as a text may be repeated between headwords but not
            // within one: lives belongs to both life and live.
            std::set<std::string> seen;
            for (const auto& f : forms) {
                // Names the record at fault, for example "core-en-ps.tsv:2 child -> children
                // (plural)" for a record whose line is 2. The last three texts go in through one
                // arg call, which fills its places in a single pass, so a percent sign in a
                // headword or form isn't taken for a place marker.
                const QString where =
                    QStringLiteral("%1:%2 %3 -> %4 (%5)")
                        .arg(name)
                        .arg(r.line)
                        .arg(QString::fromStdString(r.english), QString::fromStdString(f.text),
                             QString::fromStdString(f.description));
                // The headword finds itself already, so listing it as a form of itself would say
                // nothing new.
                QVERIFY2(f.text != r.english, qPrintable(where));
                // insert reports false in second when the text is already there. Only texts are
                // compared, so two uses of one spelling have to be merged into one form, as "past
                // tense and past participle" does, and can't be listed as two.
                QVERIFY2(seen.insert(f.text).second, qPrintable(where));
                std::string kind = f.description;
                // Cuts off the spelling note before the lookup. In "plural (British spelling)" the
                // bracket is found at 6, so mark is " (British spelling)" and kind shrinks to
                // "plural". A plain "British spelling" has no bracket and is looked up whole.
                if (const auto bracket = kind.find(" ("); bracket != std::string::npos) {
                    const std::string mark = kind.substr(bracket);
                    // Compares from the leading space to the closing bracket, so neither another
                    // note nor any text after the note gets through.
                    QVERIFY2(mark == " (British spelling)" || mark == " (American spelling)",
                             qPrintable(where));
                    kind.resize(bracket);
                }
                QVERIFY2(kinds.count(kind) == 1, qPrintable(where));
            }
            // The cast turns the unsigned size into the signed type of the counter before adding.
            made += static_cast<long>(forms.size());
        }
    }
    // A lower bound on what was read. If parse began to drop records, the checks in the loop would
    // have less to look at and still pass; this line would fail. The limit has to be lowered if
    // the vocabulary is cut to 3000 records or fewer.
    QVERIFY(records > 3000);
    // Requires more than one form per record on average, which still leaves room for the many
    // records that rightly have none. A generator that returned empty sets would pass every check
    // inside the loop and fail here.
    QVERIFY(made > records);
}

// Checks how lines of an exception file are read, then that generate uses the result. A line holds
// the irregular form first and its base words after it, while the list is keyed the other way,
// from a base to its forms: "leaves leaf leave" puts leaves under both leaf and leave.
void EnglishFormsTest::exceptionListLines()
{
    dorvanik::english_forms::FormsOfBase list;
    // Each line stands for one case: two bases with a carriage return at the end, underscores
    // inside words, a form equal to its base, an empty line, an ordinary entry, and a repeat of a
    // pair already read.
    dorvanik::english_forms::add_exception_list("leaves leaf leave\r\n"
                                                "attorneys_general attorney_general\n"
                                                "is is\n"
                                                "\n"
                                                "lives life\n"
                                                "leaves leaf\n",
                                                list);
    // The last line names leaves for leaf again, and the list must still hold it once. Looking up
    // a missing key with [] creates an empty entry, which then differs from the expected vector
    // and fails the comparison.
    QCOMPARE(list["leaf"], std::vector<std::string>{"leaves"});
    // This word stands right before the carriage return. Were that character kept, the key would
    // be "leave\r" and the lookup here would find nothing.
    QCOMPARE(list["leave"], std::vector<std::string>{"leaves"});
    // Underscores turn into spaces in the key as well as in the form, which lets a headword of
    // several words, written with spaces, find its entry.
    QCOMPARE(list["attorney general"], std::vector<std::string>{"attorneys general"});
    QCOMPARE(list["life"], std::vector<std::string>{"lives"});
    // A form equal to its base must leave no entry at all. The test uses find because [] would
    // itself create the key that should be absent.
    QVERIFY(list.find("is") == list.end());

    Exceptions exceptions;
    // Only the noun list is filled, which is enough for a headword with the part of speech "n".
    exceptions.noun = list;
    const auto forms = dorvanik::english_forms::generate("attorney general", "n", exceptions);
    // Exactly one form means that the regular "attorney generals" isn't added beside the irregular
    // plural. The check also has to come before front(), which needs a set that is not empty.
    QCOMPARE(forms.size(), std::size_t(1));
    QCOMPARE(forms.front().text, std::string("attorneys general"));
}

// Writes three of the four lists and leaves out adv.exc. Reading must fail as a whole instead of
// going on with three lists, and the message must name both the absent file and the Debian package
// that brings it.
void EnglishFormsTest::missingListIsNamed()
{
    // The directory and its contents are removed when dir goes out of scope, on the early return
    // of a failed check as well.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"noun.exc", "verb.exc", "adj.exc"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One well-formed entry for each file, so that the absent list is the only thing to
        // complain about. The QFile is destroyed at the end of each pass, which closes it and
        // flushes the text before read_exceptions opens the directory.
        file.write("geese goose\n");
    }
    const auto read = dorvanik::english_forms::read_exceptions(dir.path().toStdString());
    // Asks for the failure first, as the error is there to be read only when no lists came back.
    QVERIFY(!read);
    const std::string& error = read.error().message;
    QVERIFY2(error.find("adv.exc") != std::string::npos, error.c_str());
    QVERIFY2(error.find("wordnet-base") != std::string::npos, error.c_str());
}

// The real importer over a tiny CLDR and a two-record vocabulary: with a list missing it builds
// nothing and says which; with WordNet's lists the forms are in the database's form table, under
// a source that names the lists.
void EnglishFormsTest::buildAddsFormsAndRefusesAMissingList()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    // The importer is given all of these as paths. The locale directory stays empty, so it
    // contributes no entries, and wordnet receives its incomplete set of lists further down.
    QVERIFY(QDir(root).mkpath(QStringLiteral("cldr/main")) && QDir(root).mkpath(QStringLiteral("locale")) &&
            QDir(root).mkpath(QStringLiteral("wordnet")));
    // True only if the file opened and every byte was accepted; && keeps it from writing to a file
    // that failed to open. The file is closed when the lambda returns, so the importer, a separate
    // process, finds the full text on disk.
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    // Names the language and holds no translations, so the entries of this build come from the
    // vocabulary file.
    QVERIFY(write(root + QStringLiteral("/cldr/main/ps.xml"),
                  "<ldml><identity><language type=\"ps\"/></identity></ldml>\n"));
    // Seven columns separated by tabs, under a header line that starts with #. The empty columns
    // still need their tabs: after the Pashto word the line for child has an empty note, the
    // gender m, and then two empty columns.
    QVERIFY(write(root + QStringLiteral("/core-en-ps.tsv"),
                  "# english\tpos\tpashto\tnote\tgender\tplural\tforms\n"
                  "child\tn\tماشوم\t\tm\t\t\n"
                  "go\tv\tتلل\t\t\t\t\n"));
    // As in missingListIsNamed, adv.exc is the one left out, here for the importer program to
    // notice.
    for (const char* name : {"noun.exc", "verb.exc", "adj.exc"}) {
        QVERIFY(write(root + QStringLiteral("/wordnet/") + QString::fromLatin1(name), "geese goose\n"));
    }
    const QString out = root + QStringLiteral("/out.sqlite");
    // Both runs pass the same arguments except for the directory after --wordnet, so a difference
    // in the outcome is due to the lists alone. Returns the exit code and the text from standard
    // error.
    const auto build = [&](const QString& wordnet) {
        QProcess p;
        p.start(QStringLiteral(DORVANIK_IMPORT_BINARY),
                {QStringLiteral("build"), QStringLiteral("--out"), out, QStringLiteral("--cldr"),
                 root + QStringLiteral("/cldr"), QStringLiteral("--locale"), root + QStringLiteral("/locale"),
                 QStringLiteral("--dpkg-info"), root, QStringLiteral("--vocabulary"),
                 root + QStringLiteral("/core-en-ps.tsv"), QStringLiteral("--wordnet"), wordnet});
        // Waits up to 60 seconds. This call works without an event loop, and the exit code means
        // something only once the process has ended.
        p.waitForFinished(60000);
        return std::make_pair(p.exitCode(), p.readAllStandardError());
    };
    const auto [refused, refused_err] = build(root + QStringLiteral("/wordnet"));
    // Asks for exit code 1 exactly, not merely for something other than 0, and then for both names
    // in the message.
    QCOMPARE(refused, 1);
    QVERIFY2(refused_err.contains("adv.exc") && refused_err.contains("wordnet-base"),
             refused_err.constData());
    // A refused build must leave no database behind. This has to be checked before the second
    // build, which writes to the same path.
    QVERIFY(!QFile::exists(out));

    // The same inputs with the complete lists of WordNet, which must now build; on failure the
    // importer's own error text is shown.
    const auto [built, built_err] = build(QStringLiteral(DORVANIK_WORDNET));
    QVERIFY2(built == 0, built_err.constData());
    sqlite3* raw = nullptr;
    // Read-only mode opens an existing file and creates none, so a build that wrote no database
    // fails here instead of at an empty query.
    QCOMPARE(sqlite3_open_v2(out.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Takes over the handle once opening has succeeded, so that a failed comparison below, which
    // returns early, still closes the database.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    std::vector<std::string> rows;
    // Called by sqlite3_exec once for each result row, with the address of the vector passed as
    // the first argument. It captures nothing, which is what allows it to convert to the plain
    // function pointer SQLite expects. Returning 0 asks for the next row; any other value would
    // stop the query. The queries below each select a single column, read here as values[0].
    const auto collect = [](void* into, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(into)->push_back(std::string(values[0]));
        return 0;
    };
    // Each row is joined into one string such as "go gone: past participle". Sorting by form gives
    // children, gone, went, a fixed order to compare with; without it SQLite would be free to
    // return the rows in another.
    QCOMPARE(sqlite3_exec(db.get(),
                          "SELECT headword || ' ' || form || ': ' || description FROM form "
                          "WHERE lang = 'en' AND form IN ('children', 'went', 'gone') ORDER BY form",
                          collect, &rows, nullptr),
             SQLITE_OK);
    // The outer parentheses keep the preprocessor from taking the commas between the braces for
    // separators of macro arguments. The list of one element further down has no comma and needs
    // none.
    QCOMPARE(rows, (std::vector<std::string>{"child children: plural", "go gone: past participle",
                                             "go went: past tense"}));
    // collect only appends, so the rows of the first query must go before the second one runs.
    rows.clear();
    // Finds the source by the start of its category. A single row is expected: the four lists are
    // recorded as one source, with its package and licence.
    QCOMPARE(sqlite3_exec(db.get(),
                          "SELECT package || ' ' || licence FROM source WHERE category LIKE 'WordNet%'",
                          collect, &rows, nullptr),
             SQLITE_OK);
    QCOMPARE(rows, std::vector<std::string>{"wordnet-base WordNet-3.0"});
}

// Makes a main function without an application object, which suffices because no test here needs a
// running event loop. The include after it is required as the class with Q_OBJECT is defined in a
// .cpp file, and moc's code for it has to be compiled together with that definition.
QTEST_APPLESS_MAIN(EnglishFormsTest)
#include "tst_english_forms.moc"
