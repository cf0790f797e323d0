"""The lab runner's parts, a module by concern; scripts/lab is the program."""
