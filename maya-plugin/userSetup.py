# Quorin: start the command server whenever Maya starts.
# Copy this file (or its lines) into your Maya scripts folder's userSetup.py; see
# docs/maya-plugin.md. Use host="0.0.0.0" so that an app on another computer can connect,
# then pair it once with quorin_maya.allow_new_devices().
import maya.utils


def _start_quorin():
    import quorin_maya
    try:
        quorin_maya.start(port=8888, host="127.0.0.1")
    except quorin_maya.QuorinError as e:
        print("quorin_maya: %s" % e)


maya.utils.executeDeferred(_start_quorin)
