# The backend title identifier, a setting of the build: the game's client sends it with every
# login and the title settings file names the same title. Call nextcard_use_title_id(<target>)
# to see it as the string macro NEXTCARD_TITLE_ID.
set(NEXTCARD_TITLE_ID "NXC01" CACHE STRING "Backend title identifier sent with every login")

if(NEXTCARD_TITLE_ID STREQUAL "" OR NEXTCARD_TITLE_ID MATCHES "[\"\\\\]")
  message(FATAL_ERROR "NEXTCARD_TITLE_ID must be a non-empty identifier without quotes or backslashes")
endif()

function(nextcard_use_title_id target)
  target_compile_definitions(${target} PRIVATE NEXTCARD_TITLE_ID="${NEXTCARD_TITLE_ID}")
endfunction()
