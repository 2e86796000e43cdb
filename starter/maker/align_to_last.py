# Moves and turns every selected object to match the last one selected.
import maya.cmds as cmds

selection = cmds.ls(selection=True, type="transform") or []
if len(selection) < 2:
    cmds.warning("Select the objects to move, then the one to align them to.")
else:
    target = selection[-1]
    position = cmds.xform(target, query=True, worldSpace=True, rotatePivot=True)
    rotation = cmds.xform(target, query=True, worldSpace=True, rotation=True)
    for node in selection[:-1]:
        cmds.xform(node, worldSpace=True, translation=position)
        cmds.xform(node, worldSpace=True, rotation=rotation)
    print("Aligned %d object(s) to %s." % (len(selection) - 1, target))
