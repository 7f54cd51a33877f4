// The device link library lives in this folder.
