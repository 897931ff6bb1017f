# Warning flags and definitions shared by every target of the project, in one place.
add_library(dorvanik_flags INTERFACE)
target_compile_features(dorvanik_flags INTERFACE cxx_std_20)
target_compile_options(dorvanik_flags INTERFACE
    -Wall -Wextra -Wpedantic -Wold-style-cast -Wshadow -Wnon-virtual-dtor
    -Wcast-align -Woverloaded-virtual -Wformat=2)
if(DORVANIK_WERROR)
    target_compile_options(dorvanik_flags INTERFACE -Werror)
endif()
target_compile_definitions(dorvanik_flags INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS
    QT_DISABLE_DEPRECATED_BEFORE=0x060400)
