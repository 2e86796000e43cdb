# Playblasts the time slider's range from the active viewport at half size and opens it.
import maya.cmds as cmds

start = cmds.playbackOptions(query=True, minTime=True)
end = cmds.playbackOptions(query=True, maxTime=True)
cmds.playblast(startTime=start, endTime=end, percent=50, viewer=True, showOrnaments=True,
               forceOverwrite=True, clearCache=True, offScreen=True)
