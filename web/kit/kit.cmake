# veldrask-kit for the browser: the desktop kit's own sources, with zlib and
# libspng compiled from Debian's source trees that scripts/web-libs unpacks
# (WEB_LIBS names its libs.cmake). The kit reports failures by exception, so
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

add_library(web_kitlib STATIC ${VELDRASK_FORMAT_SOURCES} ${VELDRASK_PLATFORM_SOURCES} ${VELDRASK_KIT_SOURCES})
target_include_directories(web_kitlib PUBLIC ${ROOT}/src ${ROOT}/tools/kit)
target_compile_options(web_kitlib PUBLIC ${KIT_EXCEPTIONS})
target_link_libraries(web_kitlib PUBLIC web_spng)

add_executable(veldrask-kit ${ROOT}/web/kit/main.cpp)
target_link_libraries(veldrask-kit PRIVATE web_kitlib)
# The studio calls the kit many times in one page: no main, the runtime stays.
target_link_options(veldrask-kit PRIVATE
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1
  -sMODULARIZE=1
  -sEXPORT_NAME=createVeldraskKit
  -sENVIRONMENT=web,node
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=[FS,ccall,UTF8ToString]"
  "-sEXPORTED_FUNCTIONS=[_kit_build,_kit_map,_kit_count_command,_kit_count_procedure,_kit_count_answer,_kit_lines_run,_kit_png_palette,_kit_messages,_kit_output]")
set_target_properties(veldrask-kit PROPERTIES SUFFIX ".js")
