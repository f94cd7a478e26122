// The browser suite (suite.mjs) in Debian's chromium.
import {suite} from './suite.mjs';

suite('chromium');
