// Qt implementation: to be written.
