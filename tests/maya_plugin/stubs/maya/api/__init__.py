"""maya.api: only OpenMaya, and of it only what quorin_maya calls."""
