# Freezes the translation, rotation and scale of the selected objects: their current
# transforms become the new zero, and the shapes keep their place in the scene.
import maya.cmds as cmds

selection = cmds.ls(selection=True, type="transform") or []
if not selection:
    cmds.warning("Select one or more objects to freeze.")
else:
    cmds.makeIdentity(selection, apply=True, translate=True, rotate=True, scale=True, normal=False)
    print("Froze the transformations of %d object(s)." % len(selection))
