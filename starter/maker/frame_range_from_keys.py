# Sets the time slider to the range from the first to the last key of the selected objects.
import maya.cmds as cmds

selection = cmds.ls(selection=True) or []
times = cmds.keyframe(selection, query=True, timeChange=True) or [] if selection else []
if not times:
    cmds.warning("Select animated objects.")
else:
    cmds.playbackOptions(minTime=min(times), maxTime=max(times))
    print("Frame range %g to %g." % (min(times), max(times)))
