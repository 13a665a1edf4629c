# The VM finds the load hook and the callbacks by name in the dynamic symbol table, and the
# shipped library must not carry the test shell's natives.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm -D failed on ${LIBRARY}")
endif()
foreach(name JNI_OnLoad
             Java_games_corvalune_tallowbrine_JNIHelper_handleRewardedVideoComplete
             Java_games_corvalune_tallowbrine_JNIHelper_handleFinishGame
             Java_games_corvalune_tallowbrine_JNIHelper_handleTicketSeed)
  if(NOT symbols MATCHES "[0-9a-f]+ T ${name}\n")
    message(FATAL_ERROR "${LIBRARY} does not export ${name}")
  endif()
  message(STATUS "exported: ${name}")
endforeach()
if(symbols MATCHES "BridgeTestEntry")
  message(FATAL_ERROR "${LIBRARY} carries test code")
endif()
