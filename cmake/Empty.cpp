// Placeholder so a library folder that has no sources yet still configures.
