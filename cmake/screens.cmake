# Embeds the stored screens of src/app/screens/ (BIN files with a SAUCE record) into kslcore as
# byte arrays. Included by the top CMakeLists.txt; run with -P, it converts one file.

# One BIN file: its array, the image bytes it must hold, and whether the program writes into it.
set(KSL_SCREENS
  "intro.bin|IntroScreen|4000|const"
  "menu.bin|MenuScreen|4000|const"
  "closing_top.bin|ClosingScreenTop|1920|const"
  "closing_bottom.bin|ClosingScreenBottom|800|const"
  "ansi_artist_form.bin|AnsiArtistFormScreen|4000|"
  "coder_form.bin|CoderFormScreen|4000|"
  "vga_artist_form.bin|VgaArtistFormScreen|4000|"
  "dist_site_form.bin|DistSiteFormScreen|4000|"
  "ansi_request_form.bin|AnsiRequestFormScreen|4000|")

# The EOF byte and the SAUCE record that follow the image.
set(KSL_SAUCE_BYTES 129)

if(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DINPUT=file.bin -DOUTPUT=file.cpp -DNAME=Array -DSIZE=bytes -DQUALIFIER=const|"" -P screens.cmake
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR total "${digits} / 2")
  math(EXPR image "${total} - ${KSL_SAUCE_BYTES}")
  if(NOT image EQUAL SIZE)
    message(FATAL_ERROR "${INPUT}: the image holds ${image} bytes before its SAUCE record, "
                        "${NAME} needs ${SIZE} (file ${total} bytes = image + 1Ah + 128)")
  endif()
  math(EXPR eof_at "${SIZE} * 2")
  string(SUBSTRING "${hex}" ${eof_at} 12 trailer)
  # 1Ah, then "SAUCE".
  if(NOT trailer STREQUAL "1a5341554345")
    message(FATAL_ERROR "${INPUT}: no EOF byte and SAUCE record after the ${SIZE} image bytes")
  endif()
  string(SUBSTRING "${hex}" 0 ${eof_at} hex)
  # Sixteen bytes a line.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  string(STRIP "${bytes}" bytes)
  if(QUALIFIER)
    set(QUALIFIER "${QUALIFIER} ")
  endif()
  get_filename_component(source "${INPUT}" NAME)
  file(WRITE "${OUTPUT}.tmp"
    "// Generated at build time from src/app/screens/${source}; edit the BIN file, not this.\n"
    "#include \"app/screen_images.h\"\n\n"
    "${QUALIFIER}uint8_t ${NAME}[${SIZE}] = {\n    ${bytes}\n};\n")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
  return()
endif()

set(KSL_SCREEN_DIR ${CMAKE_CURRENT_SOURCE_DIR}/src/app/screens)
set(KSL_SCREEN_OUT ${CMAKE_CURRENT_BINARY_DIR}/screens)
file(MAKE_DIRECTORY ${KSL_SCREEN_OUT})
set(KSL_SCREEN_SOURCES)
foreach(entry ${KSL_SCREENS})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 file)
  list(GET fields 1 name)
  list(GET fields 2 size)
  list(GET fields 3 qualifier)
  set(out ${KSL_SCREEN_OUT}/${name}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${KSL_SCREEN_DIR}/${file} -DOUTPUT=${out} -DNAME=${name}
            -DSIZE=${size} "-DQUALIFIER=${qualifier}" -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS ${KSL_SCREEN_DIR}/${file} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Embedding screen ${file}"
    VERBATIM)
  list(APPEND KSL_SCREEN_SOURCES ${out})
endforeach()
target_sources(kslcore PRIVATE ${KSL_SCREEN_SOURCES})
