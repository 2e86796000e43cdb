# Selects every object in the scene whose shape is of the chosen type (meshes, curves,
# joints, cameras, lights, locators).
import maya.cmds as cmds

TYPES = {
    "Meshes": "mesh",
    "NURBS curves": "nurbsCurve",
    "NURBS surfaces": "nurbsSurface",
    "Joints": "joint",
    "Cameras": "camera",
    "Lights": "light",
    "Locators": "locator",
}

choice = cmds.confirmDialog(title="Select by type", message="Select every:",
                            button=list(TYPES) + ["Cancel"], cancelButton="Cancel",
                            dismissString="Cancel")
if choice in TYPES:
    node_type = TYPES[choice]
    nodes = cmds.ls(type=node_type, long=True) or []
    if node_type not in ("joint",):
        # Shapes: select their transforms, as a click in the viewport would.
        nodes = cmds.listRelatives(nodes, parent=True, fullPath=True) or []
    cmds.select(sorted(set(nodes)), replace=True)
    print("Selected %d %s." % (len(set(nodes)), choice.lower()))
