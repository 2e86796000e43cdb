# Puts the selected objects back to zero translation and rotation and a scale of one,
# leaving locked or connected channels alone.
import maya.cmds as cmds

DEFAULTS = {"translate": 0.0, "rotate": 0.0, "scale": 1.0}

selection = cmds.ls(selection=True, type="transform") or []
if not selection:
    cmds.warning("Select the objects to reset.")
for node in selection:
    for attr, value in DEFAULTS.items():
        for axis in "XYZ":
            plug = "%s.%s%s" % (node, attr, axis)
            if cmds.getAttr(plug, settable=True):
                cmds.setAttr(plug, value)
if selection:
    print("Reset %d object(s)." % len(selection))
