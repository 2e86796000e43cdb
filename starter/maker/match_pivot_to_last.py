# Moves the pivots of the selected objects to the pivot of the last one selected, without
# moving the objects.
import maya.cmds as cmds

selection = cmds.ls(selection=True, type="transform") or []
if len(selection) < 2:
    cmds.warning("Select the objects, then the one whose pivot they take.")
else:
    pivot = cmds.xform(selection[-1], query=True, worldSpace=True, rotatePivot=True)
    for node in selection[:-1]:
        cmds.xform(node, worldSpace=True, pivots=pivot)
    print("Moved %d pivot(s)." % (len(selection) - 1))
