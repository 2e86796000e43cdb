# Spaces the selected objects evenly along X between the first and the last selected,
# keeping their height and depth.
import maya.cmds as cmds

selection = cmds.ls(selection=True, type="transform") or []
if len(selection) < 3:
    cmds.warning("Select at least three objects.")
else:
    first = cmds.xform(selection[0], query=True, worldSpace=True, translation=True)
    last = cmds.xform(selection[-1], query=True, worldSpace=True, translation=True)
    step = (last[0] - first[0]) / float(len(selection) - 1)
    for index, node in enumerate(selection[1:-1], start=1):
        position = cmds.xform(node, query=True, worldSpace=True, translation=True)
        cmds.xform(node, worldSpace=True, translation=(first[0] + step * index, position[1], position[2]))
    print("Distributed %d object(s)." % len(selection))
