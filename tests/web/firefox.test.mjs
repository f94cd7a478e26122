// The browser suite (suite.mjs) in Debian's firefox-esr.
import {suite} from './suite.mjs';

suite('firefox');
