# Creates a locator at the centre of the selection: of the selected components (vertices,
# edges, faces), or of each selected object's pivot when objects are selected.
import maya.cmds as cmds

selection = cmds.ls(selection=True, flatten=True) or []
if not selection:
    cmds.warning("Select objects or components to place a locator at.")
else:
    components = [c for c in selection if "." in c]
    created = []
    if components:
        points = cmds.xform(cmds.polyListComponentConversion(components, toVertex=True),
                            query=True, worldSpace=True, translation=True)
        xs, ys, zs = points[0::3], points[1::3], points[2::3]
        centre = (sum(xs) / len(xs), sum(ys) / len(ys), sum(zs) / len(zs))
        locator = cmds.spaceLocator(name="selection_loc")[0]
        cmds.xform(locator, worldSpace=True, translation=centre)
        created.append(locator)
    else:
        for node in selection:
            pivot = cmds.xform(node, query=True, worldSpace=True, rotatePivot=True)
            locator = cmds.spaceLocator(name=node.split("|")[-1] + "_loc")[0]
            cmds.xform(locator, worldSpace=True, translation=pivot)
            created.append(locator)
    cmds.select(created, replace=True)
    print("Created %d locator(s)." % len(created))
