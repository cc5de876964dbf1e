# Runs lupdate over the sources into copies of the .ts files, as update_translations would,
# and fails when any entry is left unfinished, naming each one.
# Arguments: LUPDATE, TSCHECK, TS_FILES, SOURCES, OPTIONS (lists joined with "|"), WORK (a
# scratch folder).
foreach(list TS_FILES SOURCES OPTIONS)
    string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(copies)
foreach(ts ${TS_FILES})
    get_filename_component(name "${ts}" NAME)
    configure_file("${ts}" "${WORK}/${name}" COPYONLY)
    list(APPEND copies "${WORK}/${name}")
endforeach()
string(REPLACE ";" "\n" listed "${SOURCES}")
file(WRITE "${WORK}/sources.lst" "${listed}\n")
execute_process(
    COMMAND "${LUPDATE}" -silent ${OPTIONS} "@${WORK}/sources.lst" -ts ${copies}
    RESULT_VARIABLE lupdated)
if(NOT lupdated EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${lupdated})")
endif()
execute_process(COMMAND "${TSCHECK}" ${copies} RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
    message(FATAL_ERROR "Translations are missing. Run `cmake --build <build dir> --target "
        "update_translations`, translate the entries above in both files (Qt Linguist, or by "
        "hand: fill <translation> and drop type=\"unfinished\"), and build again.")
endif()
