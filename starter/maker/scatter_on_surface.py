# Scatters copies of the first selected object over the vertices of the second: a random
# third of the vertices get an instance, each turned and scaled a little.
import random
import maya.cmds as cmds

selection = cmds.ls(selection=True, type="transform") or []
if len(selection) != 2:
    cmds.warning("Select the object to scatter, then the mesh to scatter it on.")
else:
    source, surface = selection
    vertices = cmds.ls(surface + ".vtx[*]", flatten=True)
    chosen = random.sample(vertices, max(1, len(vertices) // 3))
    group = cmds.group(empty=True, name=source + "_scatter")
    for vertex in chosen:
        position = cmds.pointPosition(vertex, world=True)
        copy = cmds.instance(source)[0]
        cmds.parent(copy, group)
        cmds.xform(copy, worldSpace=True, translation=position)
        cmds.xform(copy, rotation=(0, random.uniform(0, 360), 0))
        size = random.uniform(0.8, 1.2)
        cmds.xform(copy, scale=(size, size, size))
    cmds.select(group, replace=True)
    print("Scattered %d copies of %s on %s." % (len(chosen), source, surface))
