# Install layout (cmake --install build --prefix STAGE):
#   lib/sumavel/bin/{sumavel,sumavel-glance,sumavel-wrist}   the programs, beside their own libraries
#   lib/sumavel/bin/sumavel-webpage       the process of each web page, beside the host
#   lib/sumavel/lib/                      App and its modules (media, PDF, recitations' decoder)
#   bin/sumavel, bin/sumavel-glance, bin/sumavel-wrist   links to the programs
#   share/applications/sumavel.desktop    menu entry, handler of the widget's link
#   share/icons/hicolor/<size>/apps/sumavel.{png,svg}
# The programs keep their ../lib neighbour, so the modules are found beside
# App the same way in both trees; installed they carry the product's name
# ("host" is already a common command), and so do the links in bin/.
include(GNUInstallDirs)

set(SUMAVEL_PRIVATE_DIR "${CMAKE_INSTALL_LIBDIR}/sumavel")
set(SUMAVEL_INSTALLED_HOST "${CMAKE_INSTALL_FULL_BINDIR}/sumavel")

set_target_properties(host glance wrist sumavel-webpage PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
set_target_properties(App SumavelAmrCodec SumavelMedia SumavelPdf PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS host glance wrist sumavel-webpage RUNTIME DESTINATION "${SUMAVEL_PRIVATE_DIR}/bin")
install(TARGETS App LIBRARY DESTINATION "${SUMAVEL_PRIVATE_DIR}/lib" NAMELINK_SKIP)
# App's modules, loaded on first use from App's own folder.
install(TARGETS SumavelAmrCodec SumavelMedia SumavelPdf LIBRARY DESTINATION "${SUMAVEL_PRIVATE_DIR}/lib")

# Installed, the programs carry the product's name (and say it in their
# usage and version lines): lib/sumavel/bin/{sumavel,sumavel-glance,sumavel-wrist}.
foreach(link IN ITEMS "sumavel:host" "sumavel-glance:glance" "sumavel-wrist:wrist")
    string(REPLACE ":" ";" parts "${link}")
    list(GET parts 0 name)
    list(GET parts 1 program)
    install(CODE "
        set(private \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${SUMAVEL_PRIVATE_DIR}/bin\")
        file(RENAME \"\${private}/${program}\" \"\${private}/${name}\")
        message(STATUS \"Installing: \${private}/${name}\")
        set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        file(MAKE_DIRECTORY \"\${dir}\")
        file(RELATIVE_PATH rel \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\" \"\${CMAKE_INSTALL_PREFIX}/${SUMAVEL_PRIVATE_DIR}/bin/${name}\")
        file(CREATE_LINK \"\${rel}\" \"\${dir}/${name}\" SYMBOLIC)
        message(STATUS \"Installing: \${dir}/${name} -> \${rel}\")")
endforeach()

# The desktop entry names the installed program by its full path, so it
# works without bin/ on PATH; the prefix is the one given at configure time
# or, for cmake --install --prefix, the one given then. It is made at
# install time straight into its place: nothing is written to the build tree.
install(CODE "
    set(SUMAVEL_INSTALLED_HOST \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/sumavel\")
    file(READ \"${CMAKE_SOURCE_DIR}/assets/desktop/sumavel.desktop.in\" entry)
    set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
    file(MAKE_DIRECTORY \"\${dir}\")
    file(CONFIGURE OUTPUT \"\${dir}/sumavel.desktop\" CONTENT \"\${entry}\" @ONLY)
    message(STATUS \"Installing: \${dir}/sumavel.desktop\")")

# Icons: the app's mark as drawn, and rendered at the theme's usual sizes.
install(FILES "${CMAKE_SOURCE_DIR}/assets/svg/splash_logo.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME sumavel.svg)
set(icon_pngs "")
foreach(size IN ITEMS 16 24 32 48 64 128 256 512)
    set(png "${CMAKE_BINARY_DIR}/icons/${size}/sumavel.png")
    add_custom_command(OUTPUT "${png}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/icons/${size}"
        COMMAND svg_render "${CMAKE_SOURCE_DIR}/assets/svg/splash_logo.svg" "${png}" ${size} ${size}
        DEPENDS svg_render "${CMAKE_SOURCE_DIR}/assets/svg/splash_logo.svg"
        COMMENT "Rendering the ${size}px icon")
    list(APPEND icon_pngs "${png}")
    install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
add_custom_target(sumavel_icons ALL DEPENDS ${icon_pngs})
