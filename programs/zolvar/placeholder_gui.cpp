// Keeps zolvar_gui a valid library while its windows are being written.
