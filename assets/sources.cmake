# Raster images are rendered at build time from our own SVG drawings.
add_executable(svg_render assets/tools/svg_render.cpp)
target_link_libraries(svg_render PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(svg_render PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# sumavel_render_png(<svg under assets/svg> <png path under assets/> <width> <height>)
# Renders into the build tree and adds the PNG to App's resources at :/assets/<png path>.
function(sumavel_render_png svg png width height)
    set(out ${CMAKE_BINARY_DIR}/rendered/${png})
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/rendered/images
        COMMAND svg_render ${CMAKE_SOURCE_DIR}/assets/svg/${svg} ${out} ${width} ${height}
        DEPENDS svg_render ${CMAKE_SOURCE_DIR}/assets/svg/${svg}
        COMMENT "Rendering ${png}")
    set_source_files_properties(${out} PROPERTIES QT_RESOURCE_ALIAS assets/${png} GENERATED TRUE)
    set_property(GLOBAL APPEND PROPERTY SUMAVEL_RENDERED_PNGS ${out})
endfunction()

sumavel_render_png(splash_logo.svg images/splash_logo.png 720 720)

get_property(_rendered GLOBAL PROPERTY SUMAVEL_RENDERED_PNGS)
qt_add_resources(App "sumavel_rendered" PREFIX / FILES ${_rendered})

# Assets shipped as they are, reached as :/assets/...
file(GLOB _l10n_tables CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/l10n/*.json)
if(_l10n_tables)
    qt_add_resources(App "sumavel_l10n" PREFIX / BASE ${CMAKE_SOURCE_DIR} FILES ${_l10n_tables})
endif()

# Font files (licences in assets/README.md), registered at start-up by AppFonts.
file(GLOB _fonts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/fonts/*.ttf)
qt_add_resources(App "sumavel_fonts" PREFIX / BASE ${CMAKE_SOURCE_DIR} FILES ${_fonts})
