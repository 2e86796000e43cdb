# Adds a little random noise to the keys of the selected animation curves (or of every
# animated channel of the selected objects), for a hand-held, less mechanical motion.
import random
import maya.cmds as cmds

AMOUNT = 0.15  # the largest change, as a share of each curve's own value range

curves = cmds.keyframe(query=True, selected=True, name=True) or []
if not curves:
    objects = cmds.ls(selection=True) or []
    curves = cmds.keyframe(objects, query=True, name=True) or [] if objects else []
if not curves:
    cmds.warning("Select animated objects or keys in the Graph Editor.")
else:
    for curve in set(curves):
        values = cmds.keyframe(curve, query=True, valueChange=True) or []
        if len(values) < 2:
            continue
        spread = (max(values) - min(values)) or 1.0
        for index in range(len(values)):
            change = random.uniform(-AMOUNT, AMOUNT) * spread
            cmds.keyframe(curve, index=(index, index), relative=True, valueChange=change)
    print("Jittered %d curve(s)." % len(set(curves)))
