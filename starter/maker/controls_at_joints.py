# Creates a circle control for each selected joint, lined up with it and sitting in an
# offset group, so that the control's own channels start at zero.
import maya.cmds as cmds

joints = cmds.ls(selection=True, type="joint") or []
if not joints:
    cmds.warning("Select the joints to make controls for.")
created = []
for joint in joints:
    name = joint.split("|")[-1]
    control = cmds.circle(name=name + "_ctrl", normal=(1, 0, 0), radius=1.5,
                          constructionHistory=False)[0]
    offset = cmds.group(control, name=name + "_ctrl_offset")
    cmds.matchTransform(offset, joint)
    created.append(control)
if created:
    cmds.select(created, replace=True)
    print("Created %d control(s)." % len(created))
