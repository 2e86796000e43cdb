# The community's rows and rules without a screen.
if(TARGET quorin_feature_community)
  quorin_add_test(communityrows_test.cpp LIBS quorin_feature_community)
endif()
# The inbox and the jobs board on the real screens over a real quorin-server on loopback.
if(TARGET quorin_app_testing AND TARGET quorin_server)
  quorin_add_test(messages_screen_test.cpp LIBS quorin_app_testing quorin_rest quorin_server
                  PkgConfig::HTTPLIB QT)
  quorin_add_test(jobs_screen_test.cpp LIBS quorin_app_testing quorin_rest quorin_server
                  PkgConfig::HTTPLIB QT)
endif()
