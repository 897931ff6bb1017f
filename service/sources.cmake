# The sources of the service's libraries, relative to service/src: read by service/CMakeLists.txt
# and by the fuzz targets' own build (tests/service/fuzz).
set(DORVANIK_SERVICE_CORE_SOURCES
    core/text.cpp
    core/normalize.cpp
    core/request.cpp
    core/suggest.cpp
    core/key_words.cpp
    core/interner.cpp
    core/store_loader.cpp
    core/store.cpp
    core/html.cpp
    core/service.cpp
    core/error_page.cpp
    core/search_page.cpp
    core/info_pages.cpp
    core/page_cache.cpp
    core/sqlite_util.cpp
    core/lang_name.cpp)
set(DORVANIK_IMPORT_SOURCES
    import/xml.cpp
    import/mo.cpp
    import/gzip.cpp
    import/files.cpp
    import/dictionary.cpp
    import/locale_data.cpp
    import/writer.cpp
    import/vocabulary.cpp)
