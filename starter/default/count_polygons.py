# Counts the vertices, edges, faces and triangles of the selected meshes (of the whole scene
# when nothing is selected) and shows the totals in the viewport.
import maya.cmds as cmds

targets = cmds.ls(selection=True) or cmds.ls(type="mesh")
if not targets:
    cmds.warning("The scene has no meshes to count.")
else:
    counts = cmds.polyEvaluate(targets, vertex=True, edge=True, face=True, triangle=True)
    if isinstance(counts, dict):
        text = "%(vertex)s vertices, %(edge)s edges, %(face)s faces, %(triangle)s triangles" % counts
        print(text)
        cmds.inViewMessage(assistMessage=text, position="topCenter", fade=True)
    else:
        cmds.warning("The selection holds no polygons.")
