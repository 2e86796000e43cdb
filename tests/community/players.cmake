# What the device knows of other players' scripts before one runs.
quorin_add_test(scripttrust_test.cpp LIBS quorin_feature_community quorin_core_testing)
# The leaderboard, profiles, following and likes on the real screens over a real quorin-server.
if(TARGET quorin_app_testing AND TARGET quorin_server)
  quorin_add_test(players_screen_test.cpp LIBS quorin_app_testing quorin_rest quorin_server
                  PkgConfig::HTTPLIB QT TIMEOUT 180)
endif()
# Another player's public script before it runs, over a real quorin-server and a real Maya peer.
if(TARGET quorin_app_testing AND TARGET quorin_server)
  quorin_add_test(scriptpreview_screen_test.cpp LIBS quorin_app_testing quorin_rest quorin_server
                  PkgConfig::HTTPLIB QT TIMEOUT 180)
endif()
# Markup in stored and received texts stays text: nothing it names is fetched.
if(TARGET quorin_app_testing AND TARGET quorin_server)
  quorin_add_test(markup_screen_test.cpp LIBS quorin_app_testing quorin_rest quorin_server
                  PkgConfig::HTTPLIB QT TIMEOUT 180)
endif()
