# The leaderboard, profiles, following and likes on the real screens over a real quorin-server.
if(TARGET quorin_app_testing AND TARGET quorin_server)
  quorin_add_test(players_screen_test.cpp LIBS quorin_app_testing quorin_rest quorin_server
                  PkgConfig::HTTPLIB QT TIMEOUT 180)
endif()
