# Deletes the construction history of the selected objects, keeping their current shape.
import maya.cmds as cmds

selection = cmds.ls(selection=True) or []
if not selection:
    cmds.warning("Select one or more objects to delete their history.")
else:
    cmds.delete(selection, constructionHistory=True)
    print("Deleted the history of %d object(s)." % len(selection))
