-- The highest entry number of the journal, which every posting asks for (SIGUIENTE_ASIENTO reads
-- MAX(ASIENTO) of DIARIO), is read from a descending index instead of the whole journal: the time
-- of an invoice issue no longer grows with the journal's lines.
CREATE DESCENDING INDEX IX_DIARIO_ASIENTO_D ON DIARIO (ASIENTO);
