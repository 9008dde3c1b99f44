# Assembles one fixture folder from its main.js (with its layers.txt, if
# any) and checks the outcome: with an error.txt the
# tool must fail and print exactly that text; with a deps.txt it must
# succeed and write exactly that dependency report beside the page.
# cmake -DTOOL=<assemble_page> -DFIXTURE=<folder> -DPAGE=<page.html> -DOUT=<dir> -P run_fixture.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
set(layers "")
if(EXISTS "${FIXTURE}/layers.txt")
  set(layers "${FIXTURE}/layers.txt")
endif()
execute_process(
  COMMAND "${TOOL}" "${PAGE}" "${FIXTURE}" main.js "${OUT}/jogar.html" ${layers}
  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(EXISTS "${FIXTURE}/error.txt")
  file(READ "${FIXTURE}/error.txt" expected)
  if(rc EQUAL 0)
    message(FATAL_ERROR "the tool accepted what it must refuse:\n${expected}")
  endif()
  if(NOT err STREQUAL expected)
    message(FATAL_ERROR "expected the error text\n${expected}but the tool printed\n${err}")
  endif()
  if(EXISTS "${OUT}/jogar.html")
    message(FATAL_ERROR "a refused page was written anyway")
  endif()
else()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the tool failed (${rc}):\n${err}")
  endif()
  file(READ "${FIXTURE}/deps.txt" expected)
  file(READ "${OUT}/page-deps.txt" report)
  if(NOT report STREQUAL expected)
    message(FATAL_ERROR "expected the report\n${expected}but the tool wrote\n${report}")
  endif()
endif()
