# Raster images are rendered at build time from our own SVG drawings.
add_executable(svg_render assets/tools/svg_render.cpp)
target_link_libraries(svg_render PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(svg_render PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# sumavel_render_png(<svg under assets/svg> <png path under assets/> <width> <height>)
# Renders into the build tree and adds the PNG to App's resources at :/assets/<png path>.
function(sumavel_render_png svg png width height)
    set(out ${CMAKE_BINARY_DIR}/rendered/${png})
    get_filename_component(out_dir ${out} DIRECTORY)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND svg_render ${CMAKE_SOURCE_DIR}/assets/svg/${svg} ${out} ${width} ${height}
        DEPENDS svg_render ${CMAKE_SOURCE_DIR}/assets/svg/${svg}
        COMMENT "Rendering ${png}")
    set_source_files_properties(${out} PROPERTIES QT_RESOURCE_ALIAS assets/${png} GENERATED TRUE)
    set_property(GLOBAL APPEND PROPERTY SUMAVEL_RENDERED_PNGS ${out})
endfunction()

# sumavel_add_big_resources(<name> BASE <dir> FILES <files...>)
# Adds files of several megabytes to App's resources, each reached as
# :/<path under BASE> (or :/<QT_RESOURCE_ALIAS> when the file has one), like
# qt_add_resources. rcc writes them straight into an object file instead of a
# C++ array of tens of megabytes that the compiler would have to parse.
function(sumavel_add_big_resources name)
    cmake_parse_arguments(R "" "BASE" "FILES;OPTIONS" ${ARGN})
    set(entries "")
    foreach(file IN LISTS R_FILES)
        get_source_file_property(alias "${file}" QT_RESOURCE_ALIAS)
        if(alias STREQUAL "NOTFOUND")
            file(RELATIVE_PATH alias "${R_BASE}" "${file}")
        endif()
        foreach(text IN ITEMS file alias)
            string(REPLACE "&" "&amp;" ${text} "${${text}}")
            string(REPLACE "<" "&lt;" ${text} "${${text}}")
            string(REPLACE "\"" "&quot;" ${text} "${${text}}")
        endforeach()
        string(APPEND entries "    <file alias=\"${alias}\">${file}</file>\n")
    endforeach()
    # Written at configure time, and only when it changes: rcc's dependencies
    # are read from it.
    set(qrc "${CMAKE_BINARY_DIR}/big_resources/${name}.qrc")
    file(CONFIGURE OUTPUT "${qrc}"
        CONTENT "<RCC>\n  <qresource prefix=\"/\">\n${entries}  </qresource>\n</RCC>\n" @ONLY)
    qt_add_big_resources(objects "${qrc}" OPTIONS ${R_OPTIONS})
    # Its object goes into the shared App library.
    set_target_properties(rcc_object_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_sources(App PRIVATE ${objects})
endfunction()

sumavel_render_png(splash_logo.svg images/splash_logo.png 720 720)
# The marketing pop-up's close button and call-to-action mark.
sumavel_render_png(promo/close_icon.svg images/promo/close_icon.png 84 84)
sumavel_render_png(promo/get_it_now_icon.svg images/promo/get_it_now_icon.png 66 66)

# The image catalogue, reached as :/assets/img/<name>.png or .svg. Its raster
# pictures are drawn in assets/svg/img/<name>.svg and rendered here in one
# svg_render run; its vector pictures lie in assets/img/ and are shipped as
# they are. assets/svg/img/manifest.tsv (written by scripts/make_images.py)
# lists every picture: name, type, template flag, width and height. Names may
# hold blanks, parentheses and non-ASCII quotes, so every path stays quoted.
function(sumavel_render_catalogue manifest)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${manifest}")
    file(STRINGS "${manifest}" rows ENCODING UTF-8)
    set(list_file "${CMAKE_BINARY_DIR}/rendered/catalogue_list.tsv")
    set(list_text "")
    set(pngs)
    set(drawings)
    set(vectors)
    foreach(row IN LISTS rows)
        if(row MATCHES "^#" OR row STREQUAL "")
            continue()
        endif()
        string(REPLACE "\t" ";" fields "${row}")
        list(LENGTH fields count)
        if(NOT count EQUAL 5)
            message(FATAL_ERROR "image manifest: bad row '${row}'")
        endif()
        list(GET fields 0 name)
        list(GET fields 1 type)
        list(GET fields 3 width)
        list(GET fields 4 height)
        if(type STREQUAL "svg")
            list(APPEND vectors "${CMAKE_SOURCE_DIR}/assets/img/${name}.svg")
        else()
            set(svg "${CMAKE_SOURCE_DIR}/assets/svg/img/${name}.svg")
            set(out "${CMAKE_BINARY_DIR}/rendered/img/${name}.png")
            string(APPEND list_text "${svg}\t${out}\t${width}\t${height}\n")
            list(APPEND drawings "${svg}")
            list(APPEND pngs "${out}")
            set_source_files_properties("${out}" PROPERTIES
                QT_RESOURCE_ALIAS "assets/img/${name}.png" GENERATED TRUE)
        endif()
    endforeach()
    file(GENERATE OUTPUT "${list_file}" CONTENT "${list_text}")
    add_custom_command(OUTPUT ${pngs}
        COMMAND svg_render --list "${list_file}"
        DEPENDS svg_render ${drawings} "${list_file}"
        COMMENT "Rendering the image catalogue"
        VERBATIM)
    sumavel_add_big_resources(sumavel_catalogue_png BASE "${CMAKE_BINARY_DIR}/rendered" FILES ${pngs})
    qt_add_resources(App "sumavel_catalogue_svg" PREFIX / BASE "${CMAKE_SOURCE_DIR}" FILES ${vectors})
endfunction()

sumavel_render_catalogue("${CMAKE_SOURCE_DIR}/assets/svg/img/manifest.tsv")

get_property(_rendered GLOBAL PROPERTY SUMAVEL_RENDERED_PNGS)
qt_add_resources(App "sumavel_rendered" PREFIX / FILES ${_rendered})

# Assets shipped as they are, reached as :/assets/...
file(GLOB _l10n_tables CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/l10n/*.json)
if(_l10n_tables)
    qt_add_resources(App "sumavel_l10n" PREFIX / BASE ${CMAKE_SOURCE_DIR} FILES ${_l10n_tables})
endif()

# The offline gazetteer of the desktop reverse geocoder (see assets/README.md):
# the committed towns file turned into the index the app reads in place
# (platform/desktop/gazetteer_index.h), :/assets/geo/cities.idx. Stored
# uncompressed, so that a lookup reads in only the pages it touches.
add_executable(gazetteer_index assets/tools/gazetteer_index.cpp platform/desktop/gazetteer_index.cpp)
target_include_directories(gazetteer_index PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(gazetteer_index PRIVATE Qt6::Core)
sumavel_warnings(gazetteer_index)
set_target_properties(gazetteer_index PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(_gazetteer_index ${CMAKE_BINARY_DIR}/geo/cities.idx)
add_custom_command(OUTPUT ${_gazetteer_index}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/geo
    COMMAND gazetteer_index ${CMAKE_SOURCE_DIR}/assets/geo/cities.bin ${_gazetteer_index}
    DEPENDS gazetteer_index ${CMAKE_SOURCE_DIR}/assets/geo/cities.bin
    COMMENT "Indexing the gazetteer"
    VERBATIM)
set_source_files_properties(${_gazetteer_index} PROPERTIES QT_RESOURCE_ALIAS assets/geo/cities.idx GENERATED TRUE)
sumavel_add_big_resources(sumavel_geo BASE ${CMAKE_BINARY_DIR} FILES ${_gazetteer_index} OPTIONS --no-compress)
# The content database and the English translation of each chapter, built by
# scripts/build_content_db.py and committed. Kept as ordinary (compressed)
# resources: :/assets/data/nuravel.sqlite3 and :/assets/quran/en_translation_<n>.json.
file(GLOB _quran_translations CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/quran/en_translation_*.json)
sumavel_add_big_resources(sumavel_content BASE ${CMAKE_SOURCE_DIR}
    FILES ${CMAKE_SOURCE_DIR}/assets/data/nuravel.sqlite3 ${_quran_translations})
# The athan sounds of the prayer reminders, written by scripts/make_sounds.py
# and committed: :/assets/sounds/azan/<name>.wav.
file(GLOB _azan_sounds CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/sounds/azan/*.wav)
sumavel_add_big_resources(sumavel_sounds BASE ${CMAKE_SOURCE_DIR} FILES ${_azan_sounds})
# The alarm tones, also from scripts/make_sounds.py (--alarms): :/assets/sounds/alarm/AlarmN.mp3.
file(GLOB _alarm_sounds CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/sounds/alarm/*.mp3)
sumavel_add_big_resources(sumavel_alarm_sounds BASE ${CMAKE_SOURCE_DIR} FILES ${_alarm_sounds})
# Font files (licences in assets/README.md), registered at start-up by AppFonts.
file(GLOB _fonts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/fonts/*.ttf ${CMAKE_SOURCE_DIR}/assets/fonts/*.otf)
# Stored uncompressed: the fonts are registered from the resource's bytes
# in place (core/app_fonts.cpp), not from a copy.
sumavel_add_big_resources(sumavel_fonts BASE ${CMAKE_SOURCE_DIR} FILES ${_fonts} OPTIONS --no-compress)
# The supplications, the Ramadan greetings and the 99 names, written by
# scripts/make_content.py and committed: :/assets/data/dua_<code>.json,
# :/assets/data/Wishes.json and :/assets/data/allahNames.plist.
file(GLOB _content_texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/data/*.json ${CMAKE_SOURCE_DIR}/assets/data/*.plist)
qt_add_resources(App "sumavel_content_texts" PREFIX / BASE ${CMAKE_SOURCE_DIR} FILES ${_content_texts})
