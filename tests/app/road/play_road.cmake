# The suite's road steps: the main road played headless once, into FOLDER,
# kept there for the road tests (tests/support/played_road.h reads it).
# With FROM, the road's heavy part: it plays on from the road's end, on a
# copy of the data folder FROM. NAME names the screenshots' folder and the
# output files (road unless told). The launch is the one PlayedRoad makes
# when a test plays it itself.
#   cmake -DPROGRAM=quorin -DSCRIPT=road.txt -DFOLDER=dir -DLIMIT=seconds [-DNAME=more -DFROM=dir] -P play_road.cmake
# FOLDER holds data/, the screenshots (NAME/), the output at the debug level
# (NAME.txt), the console as a person reads it, at the default level
# (NAME-console.txt), and the exit status (NAME.status).
# The program's failure is the road tests' to report (they print its
# output); this step fails only when it cannot play at all.
if(NOT NAME)
  set(NAME road)
endif()
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
if(FROM)
  file(COPY ${FROM}/ DESTINATION ${FOLDER}/data)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QUORIN_DATA_DIR=${FOLDER}/data QUORIN_LOG=debug
          ${PROGRAM} --headless --script ${SCRIPT} --screenshots ${NAME} --scale 0.5 --log-file ${NAME}-console.txt
  WORKING_DIRECTORY ${FOLDER}
  OUTPUT_FILE ${FOLDER}/${NAME}.txt
  ERROR_FILE ${FOLDER}/${NAME}.txt
  TIMEOUT ${LIMIT}
  RESULT_VARIABLE status)
if(NOT status MATCHES "^[0-9]+$")
  # A signal or the time limit: what the tests' own launch reports as -1.
  message(STATUS "road_play: ${status}")
  set(status -1)
endif()
file(WRITE ${FOLDER}/${NAME}.status "${status}\n")
message(STATUS "road_play: status ${status}, output in ${FOLDER}/${NAME}.txt")
