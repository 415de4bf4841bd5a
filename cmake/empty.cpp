// Placeholder so a library with no sources of its own still builds.
