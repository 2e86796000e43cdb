# What `cmake --install` puts where, in three components that CPack makes into three Debian
# packages: quorin (the app, its desktop entry, icons and AppStream data, and the Maya package
# artists load next to it), quorin-server (the server, its service unit, user, sample settings,
# logrotate rules, the project's access rules) and quorin-admin (the maintainers' tool and the
# starter sets it loads). `scripts/package` builds, checks and test-installs them.
include(GNUInstallDirs)

set(QUORIN_APP_ID io.quorin.Quorin)
set(pkg ${PROJECT_SOURCE_DIR}/packaging)

# Each package's copyright file and changelog, where Debian expects them.
set(QUORIN_DOC_FILES ${PROJECT_BINARY_DIR}/packaging-docs)
file(MAKE_DIRECTORY ${QUORIN_DOC_FILES})
file(READ ${pkg}/debian/changelog.in changelog_text)
foreach(component app server admin)
  if(component STREQUAL "app")
    set(package quorin)
  else()
    set(package quorin-${component})
  endif()
  string(REPLACE "@PACKAGE@" "${package}" text "${changelog_text}")
  string(REPLACE "@VERSION@" "${PROJECT_VERSION}" text "${text}")
  file(WRITE ${QUORIN_DOC_FILES}/${package}/changelog.Debian "${text}")
  execute_process(COMMAND gzip -9nf ${QUORIN_DOC_FILES}/${package}/changelog.Debian)
  install(FILES ${pkg}/debian/copyright ${QUORIN_DOC_FILES}/${package}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

if(TARGET quorin)
  install(TARGETS quorin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
  install(TARGETS quorin_voice_engine LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorin
          COMPONENT app)
  install(FILES ${pkg}/app/${QUORIN_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
  install(FILES ${pkg}/app/${QUORIN_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)
  foreach(size 16 32 48 64 128 256 512)
    install(FILES ${pkg}/icons/${QUORIN_APP_ID}-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${QUORIN_APP_ID}.png COMPONENT app)
  endforeach()
  install(FILES ${pkg}/icons/${QUORIN_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT app)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/maya-plugin/
          DESTINATION ${CMAKE_INSTALL_DATADIR}/quorin/maya-plugin COMPONENT app
          PATTERN "__pycache__" EXCLUDE PATTERN "*.pyc" EXCLUDE)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/maya-plugin.md ${PROJECT_SOURCE_DIR}/docs/voice.md
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorin COMPONENT app)
endif()

if(TARGET quorin-server)
  install(TARGETS quorin-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  install(FILES ${pkg}/server/quorin-server.service
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/systemd/system COMPONENT server)
  install(FILES ${pkg}/server/quorin-server.sysusers
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/sysusers.d RENAME quorin-server.conf COMPONENT server)
  # Absolute: the settings and the logrotate rules belong in /etc whatever the prefix.
  install(FILES ${pkg}/server/server.conf DESTINATION /etc/quorin COMPONENT server)
  install(FILES ${pkg}/logrotate/quorin-server DESTINATION /etc/logrotate.d COMPONENT server)
  install(FILES ${PROJECT_SOURCE_DIR}/backend/rules/quorin.rules.json
          DESTINATION ${CMAKE_INSTALL_DATADIR}/quorin COMPONENT server)
  install(FILES ${pkg}/nginx/quorin.conf ${pkg}/caddy/Caddyfile
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorin-server/examples COMPONENT server)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/server.md
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorin-server COMPONENT server)
endif()

if(TARGET quorin-admin)
  install(TARGETS quorin-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT admin)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/starter/
          DESTINATION ${CMAKE_INSTALL_DATADIR}/quorin/starter COMPONENT admin
          PATTERN "*.py" EXCLUDE PATTERN "*.cpp" EXCLUDE PATTERN "*.cmake" EXCLUDE)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/admin.md
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorin-admin COMPONENT admin)
endif()

# --- Debian packages ---------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorin)
set(CPACK_PACKAGE_VENDOR "The Quorin developers")
set(CPACK_PACKAGE_CONTACT "Quorin developers <dev@quorin.io>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorin.io")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_COMPONENTS_ALL)
if(TARGET quorin)
  list(APPEND CPACK_COMPONENTS_ALL app)
endif()
if(TARGET quorin-server)
  list(APPEND CPACK_COMPONENTS_ALL server)
endif()
if(TARGET quorin-admin)
  list(APPEND CPACK_COMPONENTS_ALL admin)
endif()
set(CPACK_DEBIAN_APP_PACKAGE_NAME quorin)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_APP_DESCRIPTION "companion app for Maya artists
Quorin keeps a library of Maya scripts and runs them in a Maya session on the
same network with one tap or a spoken phrase; with a shared server, artists
share scripts, follow each other and duel. Includes the Maya package that runs
the scripts.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME quorin-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "systemd")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "shared backend for the Quorin app
quorin-server is the realtime JSON-tree database and the e-mail and password
accounts that Quorin apps share, over HTTP or HTTPS, with a hardened systemd
unit, backups, metrics and moderation.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${pkg}/debian/server/conffiles ${pkg}/debian/server/postinst ${pkg}/debian/server/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_ADMIN_PACKAGE_NAME quorin-admin)
set(CPACK_DEBIAN_ADMIN_PACKAGE_SECTION admin)
set(CPACK_COMPONENT_ADMIN_DESCRIPTION "maintainers' command line for a Quorin server
quorin-admin signs in to a quorin-server as a maintainer: backups of the tree,
the shared script sets, announcements, roles and moderation of accounts and
content.")
include(CPack)
