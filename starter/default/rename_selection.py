# Renames the selected objects with a pattern: each "#" run becomes a number padded to the
# run's length, in selection order ("arm_##_jnt" gives arm_01_jnt, arm_02_jnt, ...).
import re
import maya.cmds as cmds

selection = cmds.ls(selection=True, long=True) or []
if not selection:
    cmds.warning("Select the objects to rename.")
else:
    answer = cmds.promptDialog(title="Rename the selection",
                               message="Pattern (# for the number):", text="object_##",
                               button=["Rename", "Cancel"], defaultButton="Rename",
                               cancelButton="Cancel", dismissString="Cancel")
    pattern = cmds.promptDialog(query=True, text=True)
    if answer == "Rename" and pattern:
        if "#" not in pattern:
            pattern += "_#"
        start = 1
        # The deepest objects first, so that renaming a parent does not change the long
        # names of children still to come.
        ordered = sorted(enumerate(selection), key=lambda item: -item[1].count("|"))
        for index, node in ordered:
            number = start + index
            name = re.sub(r"#+", lambda m: str(number).zfill(len(m.group(0))), pattern)
            cmds.rename(node, name)
        print("Renamed %d object(s)." % len(selection))
