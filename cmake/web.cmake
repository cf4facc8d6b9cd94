# The browser build (emscripten): the dependencies the desktop finds as Debian
# packages, made from what scripts/web cross-compiled into LONGSHOT_WEB_DEPS and
# from Debian's header-only packages. Included by the top CMakeLists.txt in place
# of its package look-ups.
set(LONGSHOT_WEB_DEPS "${CMAKE_SOURCE_DIR}/build-web/deps/install" CACHE PATH
    "Where scripts/web installed the cross-compiled C libraries")
if(NOT EXISTS "${LONGSHOT_WEB_DEPS}/lib/libsqlite3.a")
  message(FATAL_ERROR "no cross-compiled libraries in ${LONGSHOT_WEB_DEPS}: build with scripts/web")
endif()

# The coroutines' symmetric transfer needs WebAssembly tail calls.
# The engine catches what a lifecycle moment throws: exceptions on, in WebAssembly's own form.
add_compile_options(-mtail-call -fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call -fwasm-exceptions)

# Debian's header-only libraries, reached through links of their own folders only:
# all of /usr/include would shadow emscripten's C library.
set(web_headers "${CMAKE_BINARY_DIR}/system-headers")
file(MAKE_DIRECTORY "${web_headers}")
foreach(dir glm nlohmann stb)
  if(NOT EXISTS "${web_headers}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${web_headers}/${dir}" SYMBOLIC)
  endif()
endforeach()

function(longshot_web_library name)
  cmake_parse_arguments(PARSE_ARGV 1 W "" "" "LIBS;INCLUDES;DEFINES")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs "")
  foreach(lib ${W_LIBS})
    list(APPEND libs "${LONGSHOT_WEB_DEPS}/lib/lib${lib}.a")
  endforeach()
  target_link_libraries(${name} INTERFACE ${libs})
  target_include_directories(${name} INTERFACE ${W_INCLUDES})
  target_compile_definitions(${name} INTERFACE ${W_DEFINES})
endfunction()

longshot_web_library(glm::glm INCLUDES "${web_headers}")
longshot_web_library(nlohmann_json::nlohmann_json INCLUDES "${web_headers}")
longshot_web_library(SQLite::SQLite3 LIBS sqlite3 INCLUDES "${LONGSHOT_WEB_DEPS}/include")
longshot_web_library(Threads::Threads)
longshot_web_library(PkgConfig::Bullet LIBS BulletDynamics BulletCollision LinearMath
                     INCLUDES "${LONGSHOT_WEB_DEPS}/include/bullet")
longshot_web_library(PkgConfig::Pugixml LIBS pugixml INCLUDES "${LONGSHOT_WEB_DEPS}/include")
# No libsndfile: the clips are WAV, read by the engine's own reader.
longshot_web_library(PkgConfig::Sndfile DEFINES ENGINE_AUDIO_WAV_ONLY=1)
# The page's requests go through the browser (emscripten_fetch).
longshot_web_library(PkgConfig::Curl)
longshot_web_library(PkgConfig::Httplib)

# Debian's libstb is a shared library of the implementations; here they are compiled in.
set(stb_impl "${CMAKE_BINARY_DIR}/stb_impl.c")
file(WRITE "${stb_impl}.in"
     "#define STB_IMAGE_IMPLEMENTATION\n#include <stb/stb_image.h>\n"
     "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb/stb_image_write.h>\n"
     "#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb/stb_truetype.h>\n")
configure_file("${stb_impl}.in" "${stb_impl}" COPYONLY)
enable_language(C)
add_library(longshot_stb STATIC "${stb_impl}")
target_include_directories(longshot_stb PUBLIC "${web_headers}")
target_compile_options(longshot_stb PRIVATE -w)
add_library(PkgConfig::Stb ALIAS longshot_stb)

