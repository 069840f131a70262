# The suite's road_play step: the main road played headless once, into
# FOLDER, kept there for the road tests (tests/support/played_road.h reads
# it). The launch is the one PlayedRoad makes when a test plays it itself.
#   cmake -DPROGRAM=quorin -DSCRIPT=road.txt -DFOLDER=dir -DLIMIT=seconds -P play_road.cmake
# The program's failure is the road tests' to report (they print its
# output); this step fails only when it cannot play at all.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QUORIN_DATA_DIR=${FOLDER}/data QUORIN_LOG=debug
          ${PROGRAM} --headless --script ${SCRIPT} --screenshots road --scale 0.5
  WORKING_DIRECTORY ${FOLDER}
  OUTPUT_FILE ${FOLDER}/road.txt
  ERROR_FILE ${FOLDER}/road.txt
  TIMEOUT ${LIMIT}
  RESULT_VARIABLE status)
if(NOT status MATCHES "^[0-9]+$")
  # A signal or the time limit: what the tests' own launch reports as -1.
  message(STATUS "road_play: ${status}")
  set(status -1)
endif()
file(WRITE ${FOLDER}/road.status "${status}\n")
message(STATUS "road_play: status ${status}, output in ${FOLDER}/road.txt")
