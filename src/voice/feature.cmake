# Voice commands: the offline recogniser (quorin_voice_recognizer: pocketsphinx with the en-us
# model, pronunciations from espeak-ng, audio from Qt Multimedia or WAV files), and the
# voice commands with their screen. The matching and the grammar text under both
# are the plain library quorin_voice (lib/).
# Global, since the executables that link the module are made in other folders.
find_package(Qt6 REQUIRED COMPONENTS Multimedia GLOBAL)
# Debian's pocketsphinx.pc names include folders that the packages do not install; only those
# that exist are used.
pkg_check_modules(POCKETSPHINX REQUIRED pocketsphinx)
set(QUORIN_POCKETSPHINX_INCLUDES)
foreach(dir IN LISTS POCKETSPHINX_INCLUDE_DIRS)
  if(EXISTS ${dir})
    list(APPEND QUORIN_POCKETSPHINX_INCLUDES ${dir})
  endif()
endforeach()
pkg_check_modules(ESPEAKNG REQUIRED IMPORTED_TARGET espeak-ng)
pkg_get_variable(QUORIN_POCKETSPHINX_MODELDIR pocketsphinx modeldir)
pkg_check_modules(SPEEXDSP REQUIRED IMPORTED_TARGET speexdsp)

# Audio in the recogniser's format, plain C++: WAV files read whole, live chunks resampled
# with their state kept from one chunk to the next.
add_library(quorin_voice_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/wavfile.h
  ${CMAKE_CURRENT_LIST_DIR}/wavfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resampler.h
  ${CMAKE_CURRENT_LIST_DIR}/resampler.cpp)
target_include_directories(quorin_voice_audio PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quorin_voice_audio PUBLIC quorin_tree PRIVATE PkgConfig::SPEEXDSP quorin_warnings)

# The recogniser as the voice screen holds it, and the loading of the module that makes the
# microphone's (below): all the app itself links of the recogniser.
add_library(quorin_voice_api STATIC
  ${CMAKE_CURRENT_LIST_DIR}/speechrecognizer.h
  ${CMAKE_CURRENT_LIST_DIR}/voiceengine.h
  ${CMAKE_CURRENT_LIST_DIR}/voiceengine.cpp)
set_target_properties(quorin_voice_api PROPERTIES AUTOMOC ON)
target_include_directories(quorin_voice_api PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quorin_voice_api PUBLIC Qt6::Core PRIVATE quorin_warnings)

add_library(quorin_voice_recognizer STATIC
  ${CMAKE_CURRENT_LIST_DIR}/phrasedecoder.h
  ${CMAKE_CURRENT_LIST_DIR}/phrasedecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pronouncer.h
  ${CMAKE_CURRENT_LIST_DIR}/pronouncer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audioinput.h
  ${CMAKE_CURRENT_LIST_DIR}/audioinput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pocketsphinxrecognizer.h
  ${CMAKE_CURRENT_LIST_DIR}/pocketsphinxrecognizer.cpp)
set_target_properties(quorin_voice_recognizer PROPERTIES AUTOMOC ON)
target_include_directories(quorin_voice_recognizer PUBLIC ${PROJECT_SOURCE_DIR})
if(QUORIN_POCKETSPHINX_MODELDIR)
  target_compile_definitions(quorin_voice_recognizer PRIVATE
    QUORIN_POCKETSPHINX_MODELDIR="${QUORIN_POCKETSPHINX_MODELDIR}")
endif()
target_include_directories(quorin_voice_recognizer PRIVATE ${QUORIN_POCKETSPHINX_INCLUDES})
target_link_libraries(quorin_voice_recognizer
  PUBLIC quorin_voice_api quorin_voice quorin_voice_audio quorin_tree Qt6::Core Qt6::Multimedia
  PRIVATE ${POCKETSPHINX_LINK_LIBRARIES} PkgConfig::ESPEAKNG quorin_warnings)

# The voice commands' controller and the voice screen with its listening component, which
# QML sees.
list(APPEND QUORIN_QML_FILES voice/VoiceScreen.qml)
list(APPEND QUORIN_QML_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/voicecommands.h
  ${CMAKE_CURRENT_LIST_DIR}/voicecommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recordingcanvas.h
  ${CMAKE_CURRENT_LIST_DIR}/recordingcanvas.cpp)
list(APPEND QUORIN_QML_LIBS quorin_voice_api quorin_voice)

# The microphone's recogniser as a module of its own, loaded the first time the voice screen
# opens (src/voice/voiceengine.h), so that the app's start loads neither pocketsphinx nor
# espeak-ng nor Qt Multimedia. Made where it is installed relative to the program:
# <bindir>/../<libdir>/quorin/.
include(GNUInstallDirs)
add_library(quorin_voice_engine MODULE ${CMAKE_CURRENT_LIST_DIR}/voiceenginemodule.cpp)
set_target_properties(quorin_voice_engine PROPERTIES
  PREFIX "" OUTPUT_NAME quorin-voice-engine
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR}/quorin)
target_link_libraries(quorin_voice_engine PRIVATE quorin_voice_recognizer quorin_warnings)
file(RELATIVE_PATH QUORIN_VOICE_ENGINE_RELATIVE ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/quorin/quorin-voice-engine${CMAKE_SHARED_MODULE_SUFFIX})
target_compile_definitions(quorin_voice_api PRIVATE
  QUORIN_VOICE_ENGINE_RELATIVE="${QUORIN_VOICE_ENGINE_RELATIVE}"
  QUORIN_VOICE_ENGINE_BUILT="$<TARGET_FILE:quorin_voice_engine>"
  QUORIN_BUILD_TREE="${PROJECT_BINARY_DIR}")
list(APPEND QUORIN_QML_DEPENDS quorin_voice_engine)
