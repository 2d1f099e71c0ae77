// Keeps a folder library valid before it has sources of its own.
