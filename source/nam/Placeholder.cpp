// The model engine's sources live in this folder.
