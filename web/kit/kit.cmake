# veldrask-kit for the browser: the desktop kit's own sources, with zlib and
# libspng compiled from Debian's source trees that scripts/web-libs unpacks
# (WEB_LIBS names its libs.cmake), and libzip from its tree for the reader of
# game files. The kit reports failures by exception, so
# everything of this program is built with them.
if(NOT DEFINED WEB_LIBS)
  message(FATAL_ERROR "WEB_LIBS: the libs.cmake of scripts/web-libs (web/build passes it)")
endif()
include(${WEB_LIBS})

set(KIT_EXCEPTIONS -fexceptions)

file(GLOB web_zlib_sources ${WEB_ZLIB_SOURCE}/*.c)
add_library(web_zlib STATIC ${web_zlib_sources})
target_include_directories(web_zlib SYSTEM PUBLIC ${WEB_ZLIB_SOURCE})
# Third-party C: not held to this project's warnings.
target_compile_options(web_zlib PRIVATE -w)
set_target_properties(web_zlib PROPERTIES LANGUAGE C)

add_library(web_spng STATIC ${WEB_SPNG_SOURCE}/spng/spng.c)
target_include_directories(web_spng SYSTEM PUBLIC ${WEB_SPNG_SOURCE}/spng)
target_compile_definitions(web_spng PUBLIC SPNG_STATIC)
target_compile_options(web_spng PRIVATE -w)
target_link_libraries(web_spng PUBLIC web_zlib)

# libzip by its own CMake project, which writes its config headers; zlib is
# the one above (FindZLIB keeps a ZLIB::ZLIB that exists and wants only its
# header and a name for the library; imported, so that libzip's export of its
# build tree does not ask for it), and none of its other compressions,
# encryption, tools or install.
set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
add_library(ZLIB::ZLIB INTERFACE IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES INTERFACE_LINK_LIBRARIES web_zlib)
set(ZLIB_INCLUDE_DIR ${WEB_ZLIB_SOURCE})
set(ZLIB_LIBRARY web_zlib)
foreach(off BUILD_SHARED_LIBS BUILD_TOOLS BUILD_REGRESS BUILD_EXAMPLES BUILD_DOC LIBZIP_DO_INSTALL
            ENABLE_BZIP2 ENABLE_LZMA ENABLE_ZSTD ENABLE_COMMONCRYPTO ENABLE_GNUTLS ENABLE_MBEDTLS
            ENABLE_OPENSSL ENABLE_WINDOWS_CRYPTO)
  set(${off} OFF)
endforeach()
# Its type sizes it would measure by running a program under the toolchain's
# emulator, which today's Node.js refuses; they are WebAssembly's, known.
foreach(type_size INT8_T:1 UINT8_T:1 INT16_T:2 UINT16_T:2 INT32_T:4 UINT32_T:4 INT64_T:8 UINT64_T:8
                  SHORT:2 INT:4 LONG:4 LONG_LONG:8)
  string(REPLACE ":" ";" type_size ${type_size})
  list(GET type_size 0 type)
  list(GET type_size 1 size)
  set(HAVE_${type}_LIBZIP TRUE CACHE INTERNAL "")
  set(${type}_LIBZIP ${size} CACHE INTERNAL "")
endforeach()
foreach(type __INT8 __INT16 __INT32 __INT64)
  set(HAVE_${type}_LIBZIP FALSE CACHE INTERNAL "")
endforeach()
set(HAVE_SIZEOF_OFF_T TRUE CACHE INTERNAL "")
set(SIZEOF_OFF_T 8 CACHE INTERNAL "")
set(HAVE_SIZEOF_SIZE_T TRUE CACHE INTERNAL "")
set(SIZEOF_SIZE_T 4 CACHE INTERNAL "")
add_subdirectory(${WEB_LIBZIP_SOURCE} libzip EXCLUDE_FROM_ALL)
# Third-party C, its header with clang's nullability marks: not held to this
# project's warnings.
target_compile_options(zip PRIVATE -w)
get_target_property(zip_includes zip INTERFACE_INCLUDE_DIRECTORIES)
set_target_properties(zip PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${zip_includes}")

add_library(web_package STATIC ${VELDRASK_PACKAGE_SOURCES})
target_include_directories(web_package PUBLIC ${ROOT}/src)
target_link_libraries(web_package PUBLIC zip web_platform)
target_compile_options(web_package PRIVATE ${NO_EXCEPTIONS})

# The kit reads and writes game files with the reader's own code, built here
# beside the kit's platform files rather than taken from web_package, whose
# platform is the page's.
add_library(web_kitlib STATIC ${VELDRASK_FORMAT_SOURCES} ${VELDRASK_PACKAGE_SOURCES} ${VELDRASK_PLATFORM_SOURCES}
                              ${VELDRASK_KIT_SOURCES})
target_include_directories(web_kitlib PUBLIC ${ROOT}/src ${ROOT}/tools/kit)
target_compile_options(web_kitlib PUBLIC ${KIT_EXCEPTIONS})
target_link_libraries(web_kitlib PUBLIC web_spng zip)

add_executable(veldrask-kit ${ROOT}/web/kit/main.cpp)
target_link_libraries(veldrask-kit PRIVATE web_kitlib)
# The studio calls the kit many times in one page, from a worker of its own so
# that a build never holds the editor: no main, the runtime stays.
target_link_options(veldrask-kit PRIVATE
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1
  -sMODULARIZE=1
  -sEXPORT_NAME=createVeldraskKit
  -sENVIRONMENT=web,worker,node
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=[FS,ccall,UTF8ToString]"
  "-sEXPORTED_FUNCTIONS=[_kit_build,_kit_pack,_kit_map,_kit_index,_kit_rooms,_kit_rooms,_kit_count_command,_kit_count_procedure,_kit_count_answer,_kit_lines_run,_kit_png_palette,_kit_messages,_kit_output]")
set_target_properties(veldrask-kit PROPERTIES SUFFIX ".js")
