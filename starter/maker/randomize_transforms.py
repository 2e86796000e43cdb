# Gives every selected object a random turn around Y and a random size between 80 and 120
# percent, to break up rows of identical props.
import random
import maya.cmds as cmds

selection = cmds.ls(selection=True, type="transform") or []
if not selection:
    cmds.warning("Select the objects to randomize.")
for node in selection:
    cmds.setAttr(node + ".rotateY", random.uniform(0, 360))
    size = random.uniform(0.8, 1.2)
    cmds.setAttr(node + ".scale", size, size, size, type="double3")
if selection:
    print("Randomized %d object(s)." % len(selection))
