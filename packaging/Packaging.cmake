# The Debian package (scripts/package): the programs, the plug-in bundles and the resources as
# installed by the rules in CMakeLists.txt, plus a desktop entry, icons, AppStream metadata, manual
# pages, the copyright file and the Debian changelog. CPack's DEB generator builds
# build/rigforge_<version>_amd64.deb; dpkg-shlibdeps works out the dependencies.

# The release the package and its metadata describe; the version is the project's.
set(RIGFORGE_RELEASE_DATE "2026-12-13")
set(RIGFORGE_RELEASE_DATE_RFC2822 "Sun, 13 Dec 2026 12:00:00 +0000")
set(RIGFORGE_APP_ID "org.rigforge.Rigforge")
set(RIGFORGE_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(RIGFORGE_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

# The LV2 bundle's metadata without JUCE's empty preset and empty author addresses, in the build
# tree as in the package (JUCE's helper writes the TTL files in an earlier post-build step).
if(TARGET rigforge_core_LV2)
    add_custom_command(TARGET rigforge_core_LV2 POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DBUNDLE=$<TARGET_FILE_DIR:rigforge_core_LV2>
            -P ${RIGFORGE_PACKAGING_DIR}/FixLv2Metadata.cmake
        VERBATIM)
endif()

# Files made from templates: the version and release date go in at configure time.
configure_file(${RIGFORGE_PACKAGING_DIR}/${RIGFORGE_APP_ID}.metainfo.xml.in
    ${RIGFORGE_PACKAGING_OUT}/${RIGFORGE_APP_ID}.metainfo.xml @ONLY)
configure_file(${RIGFORGE_PACKAGING_DIR}/changelog.in ${RIGFORGE_PACKAGING_OUT}/changelog @ONLY)
foreach(page rigforge rigforge-render rigforge-capture)
    configure_file(${RIGFORGE_PACKAGING_DIR}/man/${page}.1.in ${RIGFORGE_PACKAGING_OUT}/${page}.1 @ONLY)
endforeach()

# Debian wants manual pages and the changelog compressed, without a time stamp in the gzip header
# (-n) so that the package's bytes do not change with the build time.
find_program(RIGFORGE_GZIP gzip REQUIRED)
set(RIGFORGE_COMPRESSED_PAGES)
foreach(text rigforge.1 rigforge-render.1 rigforge-capture.1 changelog)
    add_custom_command(OUTPUT ${RIGFORGE_PACKAGING_OUT}/${text}.gz
        COMMAND ${RIGFORGE_GZIP} -9nc ${RIGFORGE_PACKAGING_OUT}/${text} > ${RIGFORGE_PACKAGING_OUT}/${text}.gz
        DEPENDS ${RIGFORGE_PACKAGING_OUT}/${text}
        VERBATIM)
    list(APPEND RIGFORGE_COMPRESSED_PAGES ${RIGFORGE_PACKAGING_OUT}/${text}.gz)
endforeach()

# The icon's PNG sizes, rendered from the hand-drawn SVG (rsvg-convert, librsvg2-bin).
set(RIGFORGE_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(RIGFORGE_ICON_SVG ${RIGFORGE_PACKAGING_DIR}/icons/${RIGFORGE_APP_ID}.svg)
find_program(RIGFORGE_RSVG_CONVERT rsvg-convert)
set(RIGFORGE_ICON_PNGS)
if(RIGFORGE_RSVG_CONVERT)
    foreach(size ${RIGFORGE_ICON_SIZES})
        set(png ${RIGFORGE_PACKAGING_OUT}/icons/${size}x${size}/${RIGFORGE_APP_ID}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${RIGFORGE_PACKAGING_OUT}/icons/${size}x${size}
            COMMAND ${RIGFORGE_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${RIGFORGE_ICON_SVG}
            DEPENDS ${RIGFORGE_ICON_SVG}
            VERBATIM)
        list(APPEND RIGFORGE_ICON_PNGS ${png})
    endforeach()
else()
    message(STATUS "rsvg-convert not found (librsvg2-bin): the install has the SVG icon only")
endif()
add_custom_target(rigforge_packaging_files ALL DEPENDS ${RIGFORGE_COMPRESSED_PAGES} ${RIGFORGE_ICON_PNGS})

# The application is "rigforge" on the path, like any Linux program (the build calls it Rigforge).
if(TARGET rigforge_core_Standalone)
    install(PROGRAMS $<TARGET_FILE:rigforge_core_Standalone> DESTINATION bin RENAME rigforge)
endif()
install(FILES ${RIGFORGE_PACKAGING_DIR}/${RIGFORGE_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${RIGFORGE_PACKAGING_OUT}/${RIGFORGE_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${RIGFORGE_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps)
foreach(size ${RIGFORGE_ICON_SIZES})
    if(RIGFORGE_RSVG_CONVERT)
        install(FILES ${RIGFORGE_PACKAGING_OUT}/icons/${size}x${size}/${RIGFORGE_APP_ID}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps)
    endif()
endforeach()
install(FILES ${RIGFORGE_PACKAGING_OUT}/rigforge.1.gz ${RIGFORGE_PACKAGING_OUT}/rigforge-render.1.gz ${RIGFORGE_PACKAGING_OUT}/rigforge-capture.1.gz
    DESTINATION share/man/man1)
install(FILES ${RIGFORGE_PACKAGING_DIR}/copyright ${RIGFORGE_PACKAGING_OUT}/changelog.gz
    DESTINATION share/doc/rigforge)

# Binaries are stripped in the package (CPACK_STRIP_FILES). CMake strips only what
# install(TARGETS) installs, so the renamed application and the plug-ins' libraries, which come
# as files and bundle folders, are stripped here when the install strips.
if(CMAKE_STRIP)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(library bin/rigforge bin/rigforge-render bin/rigforge-capture lib/vst3/Rigforge.vst3/Contents/x86_64-linux/Rigforge.so lib/lv2/Rigforge.lv2/libRigforge.so)
                set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${library}\")
                if(EXISTS \"\${path}\")
                    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note \"\${path}\"
                        RESULT_VARIABLE stripped)
                    if(NOT stripped EQUAL 0)
                        message(FATAL_ERROR \"could not strip \${path}\")
                    endif()
                endif()
            endforeach()
        endif()")
endif()

# CPack installs without building everything first: scripts/package builds what the package holds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rigforge)
set(CPACK_PACKAGE_VENDOR "The Rigforge team")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Rigforge team <packages@rigforge.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "guitar rig with neural amplifier models")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_ERROR_ON_ABSOLUTE_INSTALL_DESTINATION TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE loads the JACK library at run time (dlopen), so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0")
# JUCE also loads the X11 libraries at run time (the window, its cursors, the screens). The window
# draws its text in the DejaVu Sans built into the programs; the installed face stays a dependency
# from before, harmless since every Debian desktop has it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lv2-host, jackd2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# CPack puts the summary first and indents each of these lines by one space.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Rigforge is a real-time guitar rig: a pedal chain, a neural amplifier model
read from a NAM file and run by its own inference engine, a cabinet stage
(impulse response or model), stereo effects, scenes and a tuner.
.
This package holds the application (rigforge), the offline renderer
(rigforge-render), the capture tool that trains a model of the player's own
amplifier or pedal (rigforge-capture) and the VST3 and LV2 plug-ins, with the
default model and the user guide.")
include(CPack)
