// The machine simulator lives in this folder.
