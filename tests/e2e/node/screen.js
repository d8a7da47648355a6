// An independent terminal emulator for the end-to-end tests: xterm.js,
// headless. Reads one JSON request a line on standard input and answers
// snapshots with one JSON line on standard output:
//   {"op": "write", "data": "<base64>"}        feed bytes (no answer)
//   {"op": "resize", "cols": N, "rows": N}     (no answer)
//   {"op": "snapshot"}                         -> {"rows": [...], "cursor":
//                                                 [x, y], "alt": bool}
//   {"op": "cells"}                            -> {"cells": rows of [chars,
//                                                 width] (width 0: the right
//                                                 half of a wide character)}
// Requests are handled in order; a snapshot sees every byte written before it.
'use strict';

const { Terminal } = require('@xterm/headless');
const readline = require('readline');

const cols = parseInt(process.argv[2] || '80', 10);
const rows = parseInt(process.argv[3] || '24', 10);
const term = new Terminal({ cols, rows, allowProposedApi: true,
	scrollback: 1000 });

function snapshot() {
	const buf = term.buffer.active;
	const out = [];
	for (let y = 0; y < term.rows; y++) {
		const line = buf.getLine(buf.viewportY + y);
		out.push(line ? line.translateToString(true) : '');
	}
	return { rows: out, cursor: [buf.cursorX, buf.cursorY],
		alt: buf.type === 'alternate' };
}

function cells() {
	const buf = term.buffer.active;
	const out = [];
	for (let y = 0; y < term.rows; y++) {
		const line = buf.getLine(buf.viewportY + y);
		const row = [];
		for (let x = 0; x < term.cols; x++) {
			const cell = line ? line.getCell(x) : undefined;
			row.push(cell ? [cell.getChars(), cell.getWidth()] :
			    ['', 1]);
		}
		out.push(row);
	}
	return { cells: out };
}

const input = readline.createInterface({ input: process.stdin });
input.on('line', (line) => {
	const req = JSON.parse(line);
	if (req.op === 'write')
		term.write(Buffer.from(req.data, 'base64'));
	else if (req.op === 'resize')
		term.resize(req.cols, req.rows);
	else if (req.op === 'cells')
		term.write('', () => {
			process.stdout.write(JSON.stringify(cells()) + '\n');
		});
	else if (req.op === 'snapshot')
		term.write('', () => {
			process.stdout.write(JSON.stringify(snapshot()) + '\n');
		});
});
input.on('close', () => process.exit(0));
