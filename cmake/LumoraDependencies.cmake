# The engines' dependencies, installed from Debian by scripts/setup.
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
find_package(Boost REQUIRED COMPONENTS serialization)

# expat in its UTF-16 build (XML_UNICODE): characters arrive as 16-bit units.
find_library(EXPATW_LIBRARY NAMES expatw REQUIRED)
add_library(lumora_expatw INTERFACE)
target_link_libraries(lumora_expatw INTERFACE ${EXPATW_LIBRARY})
target_compile_definitions(lumora_expatw INTERFACE XML_UNICODE)
