# The web front (kslapp --web): on where Boost.Beast's headers and npm are found. npm fetches
# the terminal component (src/web/page/package-lock.json) into web/ of the build tree at build
# time, and its files and the page's own are built into the program.
find_path(KSL_BEAST_INCLUDE boost/beast.hpp)
find_program(KSL_NPM npm)
if(KSL_BEAST_INCLUDE AND KSL_NPM)
  set(KSL_WEB_FOUND ON)
else()
  set(KSL_WEB_FOUND OFF)
endif()
# AUTO follows what is found at each configure, so that a build tree made before the test
# dependencies were installed takes the web front once they are.
set(KSL_WEB AUTO CACHE STRING "Build the web front, kslapp --web (ON, OFF or AUTO: where Boost.Beast and npm are found)")
set_property(CACHE KSL_WEB PROPERTY STRINGS AUTO ON OFF)
if(KSL_WEB STREQUAL "AUTO")
  set(KSL_WEB_ON ${KSL_WEB_FOUND})
else()
  set(KSL_WEB_ON ${KSL_WEB})
endif()
if(NOT KSL_WEB_ON)
  return()
endif()
if(NOT KSL_WEB_FOUND)
  message(FATAL_ERROR "KSL_WEB needs Boost.Beast (Debian: libboost-dev) and npm")
endif()

set(KSL_PAGE_DIR ${PROJECT_SOURCE_DIR}/src/web/page)
set(KSL_NPM_DIR ${PROJECT_BINARY_DIR}/web)
set(KSL_XTERM ${KSL_NPM_DIR}/node_modules/@xterm/xterm)
set(KSL_WEBGL ${KSL_NPM_DIR}/node_modules/@xterm/addon-webgl)
add_custom_command(
  OUTPUT ${KSL_XTERM}/lib/xterm.js ${KSL_XTERM}/css/xterm.css ${KSL_WEBGL}/lib/addon-webgl.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KSL_NPM_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${KSL_PAGE_DIR}/package.json ${KSL_PAGE_DIR}/package-lock.json ${KSL_NPM_DIR}
  COMMAND ${KSL_NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch ${KSL_XTERM}/lib/xterm.js ${KSL_XTERM}/css/xterm.css ${KSL_WEBGL}/lib/addon-webgl.js
  WORKING_DIRECTORY ${KSL_NPM_DIR}
  DEPENDS ${KSL_PAGE_DIR}/package.json ${KSL_PAGE_DIR}/package-lock.json
  COMMENT "npm: the terminal component of the web page")

# path served|content type|file
set(KSL_WEB_ASSETS
  "/|text/html|${KSL_PAGE_DIR}/index.html"
  "/kslapp.js|text/javascript|${KSL_PAGE_DIR}/kslapp.js"
  "/kslapp.css|text/css|${KSL_PAGE_DIR}/kslapp.css"
  "/xterm.js|text/javascript|${KSL_XTERM}/lib/xterm.js"
  "/xterm.css|text/css|${KSL_XTERM}/css/xterm.css"
  "/addon-webgl.js|text/javascript|${KSL_WEBGL}/lib/addon-webgl.js")
# Each file also compressed (gzip -9 -n: the same bytes at every build), for the browsers that
# take gzip, as they all do.
find_program(KSL_GZIP gzip)
set(asm "")
set(table "")
set(files "")
set(index 0)
foreach(entry ${KSL_WEB_ASSETS})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 path)
  list(GET fields 1 type)
  list(GET fields 2 file)
  list(APPEND files ${file})
  string(APPEND asm "    \".balign 16\\n ksl_asset_${index}: .incbin \\\"${file}\\\"\\n ksl_asset_${index}_end: .byte 0\\n\"\n")
  string(APPEND decls "extern \"C\" const char ksl_asset_${index}[], ksl_asset_${index}_end[];\n")
  set(gzipped "{}")
  if(KSL_GZIP)
    set(gz ${KSL_NPM_DIR}/gz/${index})
    add_custom_command(OUTPUT ${gz}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KSL_NPM_DIR}/gz
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${gz}
      COMMAND ${KSL_GZIP} -9 -n -f ${gz}
      DEPENDS ${file})
    list(APPEND files ${gz}.gz)
    string(APPEND asm "    \".balign 16\\n ksl_gzip_${index}: .incbin \\\"${gz}.gz\\\"\\n ksl_gzip_${index}_end: .byte 0\\n\"\n")
    string(APPEND decls "extern \"C\" const char ksl_gzip_${index}[], ksl_gzip_${index}_end[];\n")
    set(gzipped "{ksl_gzip_${index}, std::size_t(ksl_gzip_${index}_end - ksl_gzip_${index})}")
  endif()
  string(APPEND table "    {\"${path}\", \"${type}; charset=utf-8\", {ksl_asset_${index}, std::size_t(ksl_asset_${index}_end - ksl_asset_${index})}, ${gzipped}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/web_assets.cpp CONTENT "// Made by cmake/web.cmake: the page's files.
#include \"web/assets.h\"

#include <algorithm>
#include <iterator>

__asm__(\".pushsection .rodata\\n\"
${asm}    \".popsection\\n\");
${decls}
namespace web {
namespace {
const Asset table[] = {
${table}};
}  // namespace

const Asset* FindAsset(std::string_view path) {
  auto it = std::find_if(std::begin(table), std::end(table), [&](const Asset& a) { return a.path == path; });
  return it == std::end(table) ? nullptr : &*it;
}

std::span<const Asset> Assets() { return table; }

}  // namespace web
" @ONLY)
set_source_files_properties(${PROJECT_BINARY_DIR}/web_assets.cpp PROPERTIES OBJECT_DEPENDS "${files}")

add_library(kslweb STATIC src/web/server.cpp src/web/route.cpp src/web/visitor_process.cpp
  ${PROJECT_BINARY_DIR}/web_assets.cpp)
target_include_directories(kslweb PUBLIC src ${KSL_BEAST_INCLUDE})
target_link_libraries(kslweb PUBLIC kslcore)
target_compile_definitions(kslweb PUBLIC BOOST_ASIO_NO_DEPRECATED BOOST_BEAST_USE_STD_STRING_VIEW)
# A program of its own, which kslapp --web becomes: kslapp (make run) is built without it.
add_executable(kslapp-web src/web/web_main.cpp)
target_link_libraries(kslapp-web PRIVATE kslweb)
if(KSL_STATIC_RUNTIME AND KSL_LINKER_HAS_STATIC_RUNTIME)
  target_link_options(kslapp-web PRIVATE -static-libstdc++ -static-libgcc)
endif()
add_custom_target(web_page DEPENDS ${files})
add_dependencies(kslweb web_page)
