# Installs the build into a fresh prefix and checks that a Linux desktop finds the program,
# its menu entry, its icons, its metainfo and its manual pages there.
# cmake -DBUILD_DIR=... -DPREFIX=... -P checkinstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected bin/kestrelbook bin/kestrelbook-start bin/kestrelbook-merge bin/kestrelbook-convert
    share/applications/kestrelbook.desktop share/metainfo/kestrelbook.metainfo.xml)
foreach(program kestrelbook kestrelbook-start kestrelbook-merge kestrelbook-convert)
    list(APPEND expected share/man/man1/${program}.1.gz)
endforeach()
foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/kestrelbook.png)
endforeach()
foreach(file IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# The menu entry starts the launcher and names the icon that was installed.
file(STRINGS "${PREFIX}/share/applications/kestrelbook.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Exec=kestrelbook-start" "Icon=kestrelbook")
    list(FIND entry "${line}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "the desktop entry lacks the line ${line}")
    endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
